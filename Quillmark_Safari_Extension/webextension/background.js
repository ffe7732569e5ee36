// The extension's side of Quillmark's browser extension: the toolbar button
// opens the composer of the native host ("popoverWillShow"); when the host
// asks the page for its information ("getSiteInfo"), the active tab's page
// script answers ("siteInfo") and the answer goes back to the host.
"use strict";

const HOST = "com.fernwright.quillmark";

function createRelay(api) {
  let port = null;

  function host() {
    if (!port) {
      port = api.runtime.connectNative(HOST);
      port.onMessage.addListener(fromHost);
      port.onDisconnect.addListener(() => {
        port = null;
      });
    }
    return port;
  }

  async function fromHost(message) {
    if (!message || message.name !== "getSiteInfo") return;
    const [tab] = await api.tabs.query({ active: true, currentWindow: true });
    // A window without an active tab ends the request silently.
    if (!tab || tab.id === undefined) return;
    let reply;
    try {
      reply = await api.tabs.sendMessage(tab.id, { name: "getSiteInfo" });
    } catch (error) {
      // A page without the script (the browser's own pages): nothing to add.
      return;
    }
    if (reply && reply.name === "siteInfo") host().postMessage(reply);
  }

  function toolbarClicked() {
    host().postMessage({ name: "popoverWillShow" });
  }

  return { host, fromHost, toolbarClicked };
}

if (typeof module !== "undefined") {
  module.exports = { createRelay, HOST };
} else {
  const api = globalThis.browser ?? globalThis.chrome;
  const relay = createRelay(api);
  api.action.onClicked.addListener(relay.toolbarClicked);
}
