// Firefox for the browser tests: Debian's firefox-esr driven by
// puppeteer-core over WebDriver BiDi, headless, in a profile of its own that
// is removed when the browser closes. Sessions have the shape of page.js's
// ones (page, context, dialogs, errors), so the helpers of tree-view.js work
// on both browsers.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const os = require('node:os');
const { execFileSync } = require('node:child_process');

function findFirefox() {
  if (process.env.FIREFOX_PATH) return process.env.FIREFOX_PATH;
  for (const name of ['firefox-esr', 'firefox']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not this one
    }
  }
  throw new Error('No firefox-esr on PATH: install Debian\'s firefox-esr package (tools/setup does).');
}

// protocolTimeout: how long one call to the browser may take (a benchmark's
// page of a million files takes minutes to load).
async function launchFirefox({ protocolTimeout } = {}) {
  const puppeteer = require('puppeteer-core');
  // A fresh profile each time: nothing a run leaves (stored tree state,
  // cache) reaches the next one.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corvasel-firefox-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: findFirefox(),
      headless: true,
      userDataDir: profile,
      ...(protocolTimeout ? { protocolTimeout } : {}),
      extraPrefsFirefox: {
        // No first-run pages, updates or telemetry talking to the network.
        'browser.shell.checkDefaultBrowser': false,
        'app.update.enabled': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'toolkit.telemetry.enabled': false,
      },
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// A fresh browser context (own cookies and storage) and page. Dialogs are
// recorded and dismissed, script errors recorded.
async function openGeckoSession(browser, address, { viewport } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport || { width: 1000, height: 700 });
  const session = { context, page, dialogs: [], errors: [] };
  page.on('dialog', (dialog) => { session.dialogs.push(dialog.message()); dialog.dismiss().catch(() => {}); });
  page.on('pageerror', (error) => session.errors.push(String(error)));
  if (address) await page.goto(address, { waitUntil: 'load' });
  return session;
}

// The page a link with a target opens when `action` clicks it, loaded.
// Firefox announces the new page while it still shows about:blank, and the
// document that blank page had goes away under any script run in it.
async function geckoPopup(page, action, { timeout = 10000 } = {}) {
  const opened = new Promise((resolve) => page.once('popup', resolve));
  await action();
  const popup = await opened;
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    try {
      if (popup.url() !== 'about:blank' && await popup.evaluate(() => document.readyState) === 'complete') return popup;
    } catch {
      // the blank document replaced while it was asked
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error(`the page opened stayed at ${popup.url()}`);
}

module.exports = { findFirefox, launchFirefox, openGeckoSession, geckoPopup };
