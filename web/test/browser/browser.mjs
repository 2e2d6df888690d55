// Debian's Chromium, headless, driven by playwright-core: a fresh profile
// each time, nothing downloaded, nothing sent anywhere.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { startServer } from '../../serve.mjs';

export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

// The bound of a wait for the page, in milliseconds: it only ends a wait that
// would never end, never one that a loaded machine makes long.
export const untilHang = 5 * 60 * 1000;

export async function launch({ width = 1280, height = 900, writeBack = false } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'quillmoor-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    acceptDownloads: true,
    viewport: { width, height },
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  // Without the File System Access API the page saves by download, as
  // browsers other than Chromium do.
  if (!writeBack) await context.addInitScript(() => delete window.showOpenFilePicker);
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return {
    context,
    page,
    errors,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function serve() {
  const server = await startServer(0);
  // The address the server listens on, not "localhost": the port is free
  // there, not always on every address that name may lead to.
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export async function ready(page, url) {
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
}

/** Opens a file through the page's file chooser (see settleOpen for `anyway`). */
export async function openThroughChooser(page, file, { anyway = true } = {}) {
  const opens = await opensSoFar(page);
  const chooser = page.waitForEvent('filechooser');
  await page.click('#open');
  await (await chooser).setFiles(file);
  return settleOpen(page, opens, anyway);
}

export function opensSoFar(page) {
  return page.evaluate(() => Number(document.body.dataset.opens ?? '0'));
}

/**
 * Waits for the open after `opens` earlier ones to end or to show a message.
 * The question about values the game never writes is answered Yes when
 * `anyway` (the fixtures hold noise), No otherwise; its text is returned, or
 * null when it was not asked.
 */
export async function settleOpen(page, opens, anyway = true) {
  const handle = await page.waitForFunction((before) => {
    if (Number(document.body.dataset.opens ?? '0') > before) return 'ended';
    const title = document.querySelector('dialog[open] #message-title');
    if (!title) return false;
    return title.textContent === "Another Game's Save State?" ? 'asked' : 'message';
  }, opens);
  if ((await handle.jsonValue()) !== 'asked') return null;
  return answer(page, anyway ? 'Yes' : 'No');
}

/** Answers the page's next message box with the button of this name. */
export async function answer(page, button) {
  const dialog = page.locator('dialog[open]');
  await dialog.waitFor();
  const shown = await dialog.elementHandle();
  const text = await dialog.locator('#message-text').textContent();
  await dialog.getByRole('button', { name: button, exact: true }).click();
  // The next question may open at once: wait for this one to go.
  await page.waitForFunction((element) => !element.isConnected, shown);
  return text;
}

/** Picks an entry of a list as a player does: the list gets the focus first. */
export async function choose(page, selector, value) {
  await page.focus(selector);
  await page.selectOption(selector, value);
}
