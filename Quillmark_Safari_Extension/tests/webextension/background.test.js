// The background relay: the toolbar button asks the host to show its
// composer, and the host's "getSiteInfo" reaches the active tab's page,
// whose answer goes back to the host.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { createRelay, HOST } = require("../../webextension/background.js");

function fakeBrowser({ tabs = [{ id: 7 }], pageAnswer = null, pageFails = false } = {}) {
  const posted = [];
  const asked = [];
  const connections = [];
  let hostListener = null;
  let disconnect = null;
  const api = {
    runtime: {
      connectNative(name) {
        connections.push(name);
        return {
          postMessage: (message) => posted.push(message),
          onMessage: { addListener: (l) => (hostListener = l) },
          onDisconnect: { addListener: (l) => (disconnect = l) },
        };
      },
    },
    tabs: {
      query: async () => tabs,
      sendMessage: async (tabId, message) => {
        asked.push({ tabId, message });
        if (pageFails) throw new Error("no receiving end");
        return pageAnswer;
      },
    },
  };
  return { api, posted, asked, connections, fromHost: (m) => hostListener(m), disconnect: () => disconnect() };
}

test("the toolbar button opens the composer through one connection to the host", () => {
  const browser = fakeBrowser();
  const relay = createRelay(browser.api);
  relay.toolbarClicked();
  relay.toolbarClicked();
  assert.deepEqual(browser.connections, [HOST]);
  assert.deepEqual(browser.posted, [{ name: "popoverWillShow" }, { name: "popoverWillShow" }]);
  browser.disconnect();
  relay.toolbarClicked();
  assert.equal(browser.connections.length, 2, "a closed connection is made anew");
});

test("the host's question reaches the active page and its answer the host", async () => {
  const answer = { name: "siteInfo", userInfo: { title: "T", url: "https://example.org/", selectedText: "S" } };
  const browser = fakeBrowser({ pageAnswer: answer });
  const relay = createRelay(browser.api);
  relay.toolbarClicked();
  await relay.fromHost({ name: "getSiteInfo" });
  assert.deepEqual(browser.asked, [{ tabId: 7, message: { name: "getSiteInfo" } }]);
  assert.deepEqual(browser.posted.at(-1), answer);
});

test("no active tab, a page without the script or another answer gives the host nothing", async () => {
  const cases = [
    fakeBrowser({ tabs: [] }),
    fakeBrowser({ pageFails: true }),
    fakeBrowser({ pageAnswer: { name: "somethingElse" } }),
  ];
  for (const browser of cases) {
    const relay = createRelay(browser.api);
    await relay.fromHost({ name: "getSiteInfo" });
    assert.deepEqual(browser.posted, []);
  }
  const browser = fakeBrowser();
  await createRelay(browser.api).fromHost({ name: "popoverWillShow" });
  assert.deepEqual(browser.asked, [], "only getSiteInfo goes to the page");
});
