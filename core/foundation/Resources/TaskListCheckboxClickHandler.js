// Reports a click on a task-list check box of a rendered entry page to the
// page's host as a "task-list-item-changed" URL carrying the box's task
// index, task count and entry identifier. The host flips the task in the
// entry and shows the page again; the click itself changes nothing here.
(function () {
    'use strict';
    function reportTaskListClick(event) {
        var box = event.target;
        if (!box || !box.classList || !box.classList.contains('task-list-item')) {
            return;
        }
        event.preventDefault();
        var query = ['taskIndex', 'taskCount', 'entryUUID'].map(function (name) {
            return encodeURIComponent(name) + '=' + encodeURIComponent(box.getAttribute(name) || '');
        }).join('&');
        window.location.href = 'task-list-item-changed://toggle?' + query;
    }
    document.addEventListener('click', reportTaskListClick, true);
})();
