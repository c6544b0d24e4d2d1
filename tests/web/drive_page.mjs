// Plays the built page in headless Chromium as a player would and writes what it saw into a
// folder for web_page_test.cpp: frames/RRRRRRRR.rgba (the canvas read back, named by the
// refresh number of the picture it shows), recording.keys (the page's recording),
// download-title.keys, download-stage.keys and download-end.keys (what the download link gives
// at the title, in the stage and after the end) with download-*.ms (the emulated time the game
// had reached then), trace.jsonl, errors.txt (console errors, one a line), result.txt ("ended
// <status>", "panel <shown>", "startup-ms <ms>", "audio <kind>").
// node drive_page.mjs SITE_FOLDER OUT_FOLDER [SCREENSHOT.png]
import { mkdir, writeFile, readFile } from "node:fs/promises";
import { join } from "node:path";
import { launchChromium } from "./chromium.mjs";

import { servePage } from "../../hosts/web/serve.mjs";

const [site, out, screenshot] = process.argv.slice(2);
if (!site || !out) {
  console.error("usage: node drive_page.mjs SITE_FOLDER OUT_FOLDER [SCREENSHOT.png]");
  process.exit(2);
}

const errors = [];
const { server, url } = await servePage(site);
const browser = await launchChromium(["--disable-gpu", "--disable-component-update", "--disable-sync"]);

try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 1000 }, acceptDownloads: true });
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => errors.push(`page: ${error.message}`));
  page.on("requestfailed", (request) => errors.push(`request: ${request.url()}`));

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
  await writeFile(join(out, "recording.keys"), await page.evaluate(() => window.paletteKnight.recording()));
  await writeFile(join(out, "trace.jsonl"),
                  await page.evaluate(() => Module.FS.readFile("/trace.jsonl", { encoding: "utf8" })));
  const audio = await page.evaluate(() => window.paletteKnight.audio);
  await writeFile(join(out, "result.txt"), [
    `ended ${ended}`, `panel ${panelShown ? 1 : 0}`, `startup-ms ${Math.round(startupMs)}`,
    `audio ${audio.kind} ${audio.posted}`, `wall-ms ${Date.now() - started}`, ""].join("\n"));
} catch (error) {
  errors.push(`driver: ${error.message}`);
} finally {
  await writeFile(join(out, "errors.txt"), errors.map((e) => e.replace(/\n/g, " ") + "\n").join(""));
  await browser.close();
  server.close();
}
