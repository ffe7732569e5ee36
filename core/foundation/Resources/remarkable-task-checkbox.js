// Task-list items for the markdown parser: a list item whose first paragraph
// starts with "[ ]", "[x]" or "[X]" (followed by a space or the end of the
// line) gets `hasCheckbox` = true and `checkboxMeta` = { checked: <bool> } on
// its list_item_open token, and the marker is removed from the item's text.
// Rendered HTML shows a disabled checkbox at the start of such an item.
// Plain ES5: the script engine offers nothing newer.
var installRemarkableChecklistPluginGlobalFunc = function (md) {
  var marker = /^\[([ xX])\](?:[ \t]+|$)/;

  function markTaskItems(state) {
    var tokens = state.tokens;
    for (var i = 0; i + 2 < tokens.length; i++) {
      if (tokens[i].type !== 'list_item_open') { continue; }
      if (tokens[i + 1].type !== 'paragraph_open' || tokens[i + 2].type !== 'inline') { continue; }
      var inline = tokens[i + 2];
      var match = marker.exec(inline.content || '');
      if (!match) { continue; }
      inline.content = inline.content.slice(match[0].length);
      tokens[i].hasCheckbox = true;
      tokens[i].checkboxMeta = { checked: match[1] !== ' ' };
    }
  }

  // Before inline parsing, so the marker never becomes text or a link.
  md.core.ruler.before('inline', 'task_checkbox', markTaskItems);

  var renderItemOpen = md.renderer.rules.list_item_open;
  md.renderer.rules.list_item_open = function (tokens, idx) {
    var token = tokens[idx];
    if (!token.hasCheckbox) { return renderItemOpen.apply(this, arguments); }
    var checked = token.checkboxMeta && token.checkboxMeta.checked;
    return '<li class="task-list-item"><input type="checkbox" disabled' + (checked ? ' checked' : '') + '> ';
  };
};
