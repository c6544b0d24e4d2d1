// The page's states in headless Chromium, for web_states_test.cpp, in three visits of one
// browser (its storage kept between them); writes into OUT_FOLDER:
// - visit 1: a game with a quick save (F5), a quick load (F9), a rewind held on Backspace, then
//   by the saves' buttons a rewind held, the next slot, a save and a load; recording-1.keys,
//   trace-1.jsonl, the slots' files as the browser keeps them (stored-slot-N.pks) and as the
//   download button gives slot 2 (download-slot-2.pks);
// - visit 2: F9 at the title starts the game afresh from slot 1, kept from visit 1; a walk;
//   recording-2.keys, trace-2.jsonl;
// - visit 3: a damaged save uploaded in the stage is refused while the game goes on; then the
//   window's save (NATIVE_SAVE) uploaded is started from; a walk; recording-3.keys,
//   trace-3.jsonl;
// and result.txt ("name value..." lines: the emulated times around the loads, the lines the
// host showed, the refusal) and errors.txt (console errors and failed steps, one a line).
// node states_page.mjs SITE_FOLDER OUT_FOLDER NATIVE_SAVE DAMAGED_SAVE
import { writeFile, readFile } from "node:fs/promises";
import { join } from "node:path";
import { startPageRun } from "./page_run.mjs";

const run = await startPageRun("states_page.mjs", ["NATIVE_SAVE", "DAMAGED_SAVE"]);
const { out, url, browser, say } = run;
const [nativeSave, damagedSave] = run.rest;

await run.steps(async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 }, acceptDownloads: true });
  const page = run.watch(await context.newPage());

  const emulatedMs = () => page.evaluate(() => Number(window.paletteKnight.emulatedMs()));
  // Every line the host shows, as it comes (the page's own field holds only the last one).
  const messages = [];
  await page.exposeFunction("pkMessageSeen", (text) => messages.push(text));
  await context.addInitScript(() => {
    window.addEventListener("DOMContentLoaded", () => {
      const page = window.PaletteKnightPage;
      const show = page.showMessage;
      page.showMessage = (text) => { window.pkMessageSeen(text); show(text); };
    });
  });
  const shown = (text) => page.waitForFunction((text) => window.paletteKnight.message === text, text, { timeout: 10000 });
  const started = () => page.waitForFunction(() => window.paletteKnight.firstPictureMs !== null, null, { timeout: 30000 });
  const ended = async () => {
    // The game looks at Esc once a frame: held until it has ended.
    await page.keyboard.down("Escape");
    await page.waitForFunction(() => window.paletteKnight.ended !== null, null, { timeout: 10000 });
    await page.keyboard.up("Escape");
  };
  const keep = async (visit) => {
    await run.keepGame(page, `recording-${visit}.keys`, `trace-${visit}.jsonl`);
    say(`ended-${visit}`, await page.evaluate(() => window.paletteKnight.ended));
  };

  // Visit 1: the keys, then the buttons.
  await page.goto(url + "?trace");
  await started();
  await page.keyboard.press("Enter", { delay: 100 });
  await page.waitForTimeout(2500);                 // the fade and the first stage
  await page.keyboard.down("ArrowRight");
  await page.waitForTimeout(800);
  await page.keyboard.press("F5");
  await shown("Saved slot 1");
  await page.waitForTimeout(1000);                 // walking on past the save
  await page.keyboard.up("ArrowRight");
  const beforeLoad = await emulatedMs();
  await page.keyboard.press("F9");
  await shown("Loaded slot 1");
  say("load", beforeLoad, await emulatedMs());
  await page.keyboard.down("AltLeft");             // another take: a jump
  await page.waitForTimeout(300);
  await page.keyboard.up("AltLeft");
  await page.waitForTimeout(1000);
  const beforeRewind = await emulatedMs();
  await page.keyboard.down("Backspace");
  await page.waitForTimeout(700);
  await page.keyboard.up("Backspace");
  await page.waitForTimeout(100);
  say("rewind", beforeRewind, await emulatedMs());
  await page.keyboard.down("ArrowLeft");           // and another: a walk back
  await page.waitForTimeout(600);
  await page.keyboard.up("ArrowLeft");

  // The buttons: a rewind held, then the next slot, a save, a swing and a load. (A load of a
  // slot saved before a rewind went back past it would take the trace, which goes back by its
  // length then, to a place of another timeline.)
  await page.click("button.states-toggle");
  await page.waitForTimeout(300);
  const rewindButton = await page.locator("div.states button.rewind").boundingBox();
  await page.mouse.move(rewindButton.x + rewindButton.width / 2, rewindButton.y + rewindButton.height / 2);
  const beforeHeld = await emulatedMs();
  await page.mouse.down();
  await page.waitForTimeout(400);
  await page.mouse.up();
  await page.waitForTimeout(100);
  say("rewind-button", beforeHeld, await emulatedMs());
  await page.click("div.states button[data-action='13']");  // the next slot
  await shown("Slot 2 (empty)");
  await page.click("div.states button.save");
  await shown("Saved slot 2");
  await page.keyboard.press("Space", { delay: 100 });       // a swing after the save
  await page.waitForTimeout(800);
  const beforeButtonLoad = await emulatedMs();
  await page.click("div.states button.load");
  await shown("Loaded slot 2");
  say("load-button", beforeButtonLoad, await emulatedMs());
  await page.waitForTimeout(500);
  const downloading = page.waitForEvent("download", { timeout: 5000 });
  await page.click("div.states button.save-download");
  const download = await downloading;
  say("download-name", download.suggestedFilename());
  await writeFile(join(out, "download-slot-2.pks"), await readFile(await download.path()));
  await ended();
  await keep(1);
  for (const slot of [0, 1, 2, 3]) {
    const stored = await page.evaluate((slot) => localStorage.getItem(`palette-knight.slot-${slot + 1}`), slot);
    if (stored !== null) await writeFile(join(out, `stored-slot-${slot + 1}.pks`), Buffer.from(stored, "base64"));
  }

  // Visit 2: slot 1 from visit 1, loaded at the title: the page starts afresh from it.
  await page.goto(url + "?trace");
  await started();
  await Promise.all([page.waitForNavigation({ timeout: 10000 }), page.keyboard.press("F9")]);
  await started();
  await shown("Loaded slot 1");
  await page.keyboard.down("ArrowLeft");
  await page.waitForTimeout(700);
  await page.keyboard.up("ArrowLeft");
  await page.waitForTimeout(300);
  await ended();
  await keep(2);

  // Visit 3: a damaged save refused in the stage, the game in play kept; then the window's save.
  await page.goto(url + "?trace");
  await started();
  await page.keyboard.press("Enter", { delay: 100 });
  await page.waitForTimeout(2500);
  await page.setInputFiles("div.states input.save-file", damagedSave);
  await page.waitForFunction(() => document.querySelector("p.status").classList.contains("fault"), null, { timeout: 5000 });
  const refusal = await page.evaluate(() => document.querySelector("p.status").textContent);
  const going = await emulatedMs();
  await page.waitForTimeout(300);
  say("refused", (await emulatedMs()) > going ? "going-on" : "stopped", refusal);
  await Promise.all([page.waitForNavigation({ timeout: 10000 }), page.setInputFiles("div.states input.save-file", nativeSave)]);
  await started();
  await shown("Loaded slot 1");
  await page.keyboard.down("ArrowRight");
  await page.waitForTimeout(700);
  await page.keyboard.up("ArrowRight");
  await page.waitForTimeout(300);
  await ended();
  await keep(3);
  say("messages", ...messages.map((text) => text.replace(/ /g, "_")));
});
