// The page script of Quillmark's browser extension: asked for the page's
// information ("getSiteInfo"), it answers with the page's title, its
// address and the text the user has selected ("siteInfo"). Other messages
// are left to other listeners.
"use strict";

(() => {
  function siteInfo(page) {
    const selection = page.getSelection ? page.getSelection() : null;
    return {
      name: "siteInfo",
      userInfo: {
        title: String(page.document.title ?? ""),
        url: String(page.location.href ?? ""),
        selectedText: selection ? String(selection.toString()) : "",
      },
    };
  }

  function listen(api, page) {
    api.runtime.onMessage.addListener((message, sender, sendResponse) => {
      if (!message || message.name !== "getSiteInfo") return false;
      sendResponse(siteInfo(page));
      return false;
    });
  }

  if (typeof module !== "undefined") {
    module.exports = { siteInfo, listen };
  } else {
    listen(globalThis.browser ?? globalThis.chrome, globalThis);
  }
})();
