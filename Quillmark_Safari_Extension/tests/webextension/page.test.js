// The page script answers "getSiteInfo" with the page's title, address and
// selection, and leaves other messages alone.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { listen, siteInfo } = require("../../webextension/page.js");

function page({ title = "", href = "", selection = "" } = {}) {
  return {
    document: { title },
    location: { href },
    getSelection: () => ({ toString: () => selection }),
  };
}

function listening(onPage) {
  let listener = null;
  const api = { runtime: { onMessage: { addListener: (l) => (listener = l) } } };
  listen(api, onPage);
  assert.ok(listener, "the script listens for messages");
  return (message) => {
    const replies = [];
    const keepsChannel = listener(message, {}, (reply) => replies.push(reply));
    return { replies, keepsChannel };
  };
}

test("getSiteInfo is answered with the title, the address and the selection", () => {
  const send = listening(page({ title: "Tide tables", href: "https://example.org/tides", selection: "High water at 6:12" }));
  const { replies, keepsChannel } = send({ name: "getSiteInfo" });
  assert.deepEqual(replies, [
    { name: "siteInfo", userInfo: { title: "Tide tables", url: "https://example.org/tides", selectedText: "High water at 6:12" } },
  ]);
  assert.equal(keepsChannel, false, "the answer is given at once");
});

test("a page without a title or a selection answers with empty texts", () => {
  const info = siteInfo({ document: {}, location: { href: "https://example.org/" }, getSelection: () => null });
  assert.deepEqual(info.userInfo, { title: "", url: "https://example.org/", selectedText: "" });
});

test("other messages are not answered", () => {
  const send = listening(page({ title: "x" }));
  for (const message of [{ name: "siteInfo" }, { name: "popoverWillShow" }, {}, null]) {
    assert.deepEqual(send(message).replies, [], JSON.stringify(message));
  }
});
