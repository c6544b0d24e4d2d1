// Plays the built page in headless Chromium as a player would and writes what it saw into a
// folder for web_page_test.cpp: frames/RRRRRRRR.rgba (the canvas read back, named by the
// refresh number of the picture it shows), recording.keys (the page's recording),
// download-title.keys, download-stage.keys and download-end.keys (what the download link gives
// at the title, in the stage and after the end) with download-*.ms (the emulated time the game
// had reached then), trace.jsonl, errors.txt (console errors, one a line), result.txt ("ended
// <status>", "panel <shown>", "startup-ms <ms>", "audio <kind> <posted>", "wall-ms <ms>").
// node drive_page.mjs SITE_FOLDER OUT_FOLDER [SCREENSHOT.png]
import { mkdir, writeFile, readFile } from "node:fs/promises";
import { join } from "node:path";
import { startPageRun } from "./page_run.mjs";

const run = await startPageRun("drive_page.mjs", ["[SCREENSHOT.png]"]);
const { out, url, browser, say } = run;
const [screenshot] = run.rest;

await run.steps(async () => {
  const page = run.watch(await browser.newPage({ viewport: { width: 1100, height: 1000 }, acceptDownloads: true }));
  page.on("requestfailed", (request) => run.errors.push(`request: ${request.url()}`));

  await mkdir(join(out, "frames"), { recursive: true });
  const snapshot = async () => {
    const frame = await page.evaluate(async () => {
      const { rgba: data, refresh } = await window.paletteKnight.picture();
      let text = "";
      for (let i = 0; i < data.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return { refresh, rgba: btoa(text) };
    });
    if (frame.refresh < 0) return;
    const name = String(frame.refresh).padStart(8, "0") + ".rgba";
    await writeFile(join(out, "frames", name), Buffer.from(frame.rgba, "base64"));
  };
  const watch = async (ms, every) => {
    for (let waited = 0; waited < ms; waited += every) {
      await snapshot();
      await page.waitForTimeout(every);
    }
  };

  // The download link at this moment, with the emulated time the game had reached.
  const download = async (name) => {
    const downloading = page.waitForEvent("download", { timeout: 5000 });
    const ms = await page.evaluate(() => window.paletteKnight.emulatedMs());
    await page.click("a.download");
    const file = await downloading;
    await writeFile(join(out, `download-${name}.keys`), await readFile(await file.path()));
    await writeFile(join(out, `download-${name}.ms`), ms);
  };

  const started = Date.now();
  await page.goto(url + "?trace");
  await page.waitForFunction(() => window.paletteKnight.firstPictureMs !== null, null, { timeout: 30000 });
  const startupMs = await page.evaluate(() => window.paletteKnight.firstPictureMs);
  await watch(1000, 250);                        // the title
  await download("title");
  await page.keyboard.press("Enter", { delay: 100 });
  await watch(2500, 200);                        // the fade and the first stage
  await page.keyboard.down("ArrowRight");
  await watch(2000, 100);                        // walking
  await download("stage");
  await page.keyboard.up("ArrowRight");
  await page.keyboard.down("AltLeft");           // a jump
  await watch(400, 100);
  await page.keyboard.up("AltLeft");
  await page.keyboard.press("Space", { delay: 100 }); // a swing
  await watch(600, 100);
  if (screenshot) await page.screenshot({ path: screenshot });
  // The game looks at Esc once a frame: it is held until the game has ended, as a player would.
  await page.keyboard.down("Escape");
  await page.waitForFunction(() => window.paletteKnight.ended !== null, null, { timeout: 10000 });
  await page.keyboard.up("Escape");
  const ended = await page.evaluate(() => window.paletteKnight.ended);
  const panelShown = await page.isVisible("div.ended button.again");

  await download("end");
  await run.keepGame(page, "recording.keys", "trace.jsonl");
  const audio = await page.evaluate(() => window.paletteKnight.audio);
  say("ended", ended);
  say("panel", panelShown ? 1 : 0);
  say("startup-ms", Math.round(startupMs));
  say("audio", audio.kind, audio.posted);
  say("wall-ms", Date.now() - started);
});
