// What each of the page's test scripts does around its own steps: its arguments, the page's
// server and headless Chromium, the errors of every page it watches, and at the end, whatever
// its steps did, OUT_FOLDER/result.txt (the "name value..." lines said) and errors.txt (one a
// line: console errors, uncaught page errors, the step that failed).
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { launchChromium } from "./chromium.mjs";

import { servePage } from "../../hosts/web/serve.mjs";

// script: the file's name for its usage line; more: the arguments after SITE_FOLDER
// OUT_FOLDER, an optional one in brackets; switches: Chromium's beyond the quiet ones.
export async function startPageRun(script, more = [], switches = []) {
  const [site, out, ...rest] = process.argv.slice(2);
  const needed = more.filter((name) => !name.startsWith("[")).length;
  if (!site || !out || rest.length < needed) {
    console.error(["usage: node", script, "SITE_FOLDER OUT_FOLDER", ...more].join(" "));
    process.exit(2);
  }
  await mkdir(out, { recursive: true });
  const run = {
    site, out, rest, results: [], errors: [],
    say: (name, ...values) => run.results.push([name, ...values].join(" ")),
    // The page's console errors and uncaught errors go into errors.txt.
    watch(page) {
      page.on("console", (message) => {
        if (message.type() === "error") run.errors.push(`console: ${message.text()}`);
      });
      page.on("pageerror", (error) => run.errors.push(`page: ${error.message}`));
      return page;
    },
    // The game's recording and its trace (the page's ?trace) as the files named.
    async keepGame(page, recordingName, traceName) {
      await writeFile(join(out, recordingName),
                      await page.evaluate(() => window.paletteKnight.recording()));
      await writeFile(join(out, traceName),
                      await page.evaluate(() => Module.FS.readFile("/trace.jsonl", { encoding: "utf8" })));
    },
    // The steps, then the two files, the browser and the server (unless a step closed it and
    // set run.server to null).
    async steps(body) {
      try {
        await body();
      } catch (error) {
        run.errors.push(`step: ${error.message}`);
      } finally {
        await writeFile(join(out, "result.txt"), run.results.map((line) => line + "\n").join(""));
        await writeFile(join(out, "errors.txt"),
                        run.errors.map((e) => e.replace(/\n/g, " ") + "\n").join(""));
        await run.browser.close();
        run.server?.close();
      }
    },
  };
  ({ server: run.server, url: run.url } = await servePage(site));
  run.browser = await launchChromium(["--disable-gpu", "--disable-component-update",
                                      "--disable-sync", ...switches]);
  return run;
}
