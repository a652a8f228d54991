// Test builds only: drives the web app inside the host the way a person would (labels, buttons)
// and reports through the bridge. The phase scripts (signup.js, resume.js) follow this file.
const drive = (() => {
  const host = window.__VARNO_INTERNALS__;
  const report = (event, data) =>
    host.invoke('quandel_test|report', Object.assign({ event, path: location.pathname }, data || {}));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  async function until(what, test, ms = 30000) {
    const end = Date.now() + ms;
    for (;;) {
      const value = test();
      if (value) return value;
      if (Date.now() > end) throw new Error('gave up waiting for ' + what + ' on ' + location.pathname);
      await sleep(50);
    }
  }
  const text = (element) => element.textContent.replace(/\s+/g, ' ').trim();
  const input = (label) => {
    const found = [...document.querySelectorAll('label')].find((l) => text(l) === label);
    return found && (found.control || found.querySelector('input'));
  };
  const button = (name, root = document) => {
    const buttons = [...root.querySelectorAll('button')];
    return (
      buttons.find((b) => text(b) === name) ||
      buttons.find((b) => text(b).startsWith(name)) ||
      buttons.find((b) => text(b).includes(name))
    );
  };
  async function fill(label, value) {
    const field = await until('field ' + label, () => input(label));
    field.focus();
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new Event('change', { bubbles: true }));
  }
  async function click(name, root) {
    (await until('button ' + name, () => button(name, root))).click();
  }
  // Client-side navigation, as a link inside the app does it.
  function go(path) {
    history.pushState(null, '', path);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }
  const signedIn = () => !!document.querySelector('nav[aria-label="Seitenleiste"]');
  const state = () => ({
    title: document.title,
    theme: document.documentElement.dataset.theme || '',
    signedIn: signedIn(),
  });
  async function run(phase) {
    try {
      await until('the first screen', () => document.getElementById('app')?.firstElementChild, 60000);
      await phase();
    } catch (error) {
      report('probe-error', { message: String(error && error.message ? error.message : error), text: document.body.innerText.slice(0, 300) });
    }
  }
  return { host, report, sleep, until, fill, click, button, go, signedIn, state, run };
})();
