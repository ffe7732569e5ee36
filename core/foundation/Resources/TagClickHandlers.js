// Tag links of a rendered page ask the application to filter by that tag.
(function () {
    document.addEventListener('click', function (event) {
        var target = event.target;
        while (target && target.tagName !== 'A') {
            target = target.parentElement;
        }
        if (!target) {
            return;
        }
        var href = target.getAttribute('href') || '';
        if (href.indexOf('quillmark2://filter?tag=') === 0) {
            event.preventDefault();
            window.location.href = href;
        }
    }, false);
})();
