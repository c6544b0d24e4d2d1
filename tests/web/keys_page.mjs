// The Keys panel in headless Chromium, for web_keys_test.cpp, in two visits of one browser (its
// storage kept between them); writes into OUT_FOLDER:
// - visit 1: Jump set to Z and Pause to O in the panel (opened from the keys' list) (and F12, which the PC keyboard lacks,
//   refused for the sword), then a game walked with three jumps on
//   Z, a pause and a resume on O, P pressed (no longer the pause's); recording-1.keys,
//   trace-1.jsonl;
// - visit 2 (the page loaded again): the same game walked with two jumps on Z, then Z set for
//   Mute (no longer the jump's) and "Reset all";
//   recording-2.keys, trace-2.jsonl;
// and result.txt ("name value..." lines: the panel's rows, the stored entries, the pause seen
// after each key) and errors.txt (console errors and failed steps, one a line).
// node keys_page.mjs SITE_FOLDER OUT_FOLDER
import { startPageRun } from "./page_run.mjs";

const run = await startPageRun("keys_page.mjs");
const { url, browser, say } = run;

await run.steps(async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const page = run.watch(await context.newPage());

  const started = () => page.waitForFunction(() => window.paletteKnight.firstPictureMs !== null, null, { timeout: 30000 });
  const row = (name) => page.evaluate((name) => document.querySelector(`div.keys output[data-row="${name}"]`).textContent, name);
  const stored = () => page.evaluate(() => localStorage.getItem("palette-knight.keys"));
  const sayRows = async (visit) => {
    for (const name of ["alt", "pause", "space", "mute"]) say(`${visit}-row-${name}`, (await row(name)).replaceAll(" ", ""));
  };
  const setKey = async (name, code) => {
    await page.click(`div.keys button[data-row="${name}"]`);
    await page.keyboard.press(code);
  };
  // The panel opens on the list's close event, a task after the click: waited for.
  const openPanel = async () => {
    await page.click("button.help");
    await page.click("dialog.help button[value=keys]");
    await page.waitForFunction(() => !document.querySelector("div.keys").hidden, null, { timeout: 10000 });
  };
  const closePanel = () => page.click("div.keys button.keys-close");
  const jumps = async (count) => {
    for (let i = 0; i < count; ++i) {
      await page.keyboard.press("KeyZ", { delay: 120 });
      await page.waitForTimeout(900);  // the whole jump
    }
  };
  const play = async (visit, jumpCount, more) => {
    await page.keyboard.press("Enter", { delay: 100 });
    await page.waitForTimeout(2500);  // the fade and the first stage
    await page.keyboard.down("ArrowRight");
    await jumps(jumpCount);
    await page.keyboard.up("ArrowRight");
    await more?.();
    // The game looks at Esc once a frame: held until it has ended.
    await page.keyboard.down("Escape");
    await page.waitForFunction(() => window.paletteKnight.ended !== null, null, { timeout: 10000 });
    await page.keyboard.up("Escape");
    await run.keepGame(page, `recording-${visit}.keys`, `trace-${visit}.jsonl`);
  };
  const paused = () => page.evaluate(() => window.paletteKnight.paused);

  // Visit 1: the panel, then the game.
  await page.goto(url + "?trace");
  await started();
  await openPanel();
  await setKey("alt", "KeyZ");
  await setKey("pause", "KeyO");
  await setKey("space", "F12");  // a key the PC keyboard lacks: refused
  say("said-after-F12", (await page.textContent("div.keys p.keys-said")).replaceAll(" ", "_"));
  await sayRows("1");
  say("stored-1", JSON.stringify(await stored()));
  await closePanel();
  await play("1", 3, async () => {
    await page.keyboard.press("KeyO");
    await page.waitForTimeout(300);
    say("paused-after-O", await paused());
    await page.keyboard.press("KeyO");
    await page.waitForTimeout(300);
    say("paused-after-O-again", await paused());
    await page.keyboard.press("KeyP");
    await page.waitForTimeout(300);
    say("paused-after-P", await paused());
  });

  // Visit 2: the entries kept.
  await page.goto(url + "?trace");
  await started();
  await openPanel();
  await sayRows("2");
  await closePanel();
  await play("2", 2, async () => {
    await openPanel();
    await setKey("mute", "KeyZ");  // Z, the jump's, given to an action
    say("stored-moved", JSON.stringify(await stored()));
    await sayRows("moved");
    await page.click("div.keys button.keys-reset");
    say("stored-after-reset", JSON.stringify(await stored()));
    await sayRows("reset");
    await closePanel();
  });
});
