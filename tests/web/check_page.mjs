// The page on the screens and with the controls a player has, in headless Chromium, for
// web_page_test.cpp; writes OUT_FOLDER/result.txt ("name value..." lines), recordings and traces:
// - layout-<screen>: a phone upright (390x844) and on its side (844x390) with touch, and a
//   laptop window (1366x650): the picture's box, the free area, the scroll sizes, the pad, and
//   how even the rows and columns come out (lines-<screen>);
// - touch.keys and touch.jsonl: a game started by a tap and played on the touch pad (walk and
//   jump at once, sword, pause, Esc);
// - pause-*: the emulated clock across a lost focus and a hidden page, and after; keys.keys and
//   keys.jsonl of that game;
// - gain-*: the samples handed to Web Audio against the same samples before the volume, at full
//   volume, after three volume-down presses and muted;
// - gamepad: the recording's walks and jumps before and after a stand-in gamepad's stick and A;
// - fullscreen: entered and left by the tool bar's button and F11;
// - drawing: who drew the title in a laptop window, and whether the page's own thread, where a
//   browser cannot hand the canvas to a worker, drew the same picture and the same screen;
// - offline: the page reloaded from the service worker with the server gone.
// node check_page.mjs SITE_FOLDER OUT_FOLDER
import { startPageRun } from "./page_run.mjs";

const run = await startPageRun("check_page.mjs", [], ["--autoplay-policy=no-user-gesture-required"]);
const { url, browser, say } = run;

async function open(options, query = "?trace", init = null) {
  const context = await browser.newContext(options);
  if (init) await context.addInitScript(init);
  const page = run.watch(await context.newPage());
  await page.goto(url + query);
  await page.waitForFunction(() => window.paletteKnight.firstPictureMs !== null, null, { timeout: 30000 });
  return { context, page };
}

// How evenly the white lines of paletteKnight.showLines come out in the canvas: the largest
// difference of a line's brightness sum from one source pixel's size, and of the distance of two
// lines' centres from four sizes, in device pixels.
async function lines(page, across) {
  const clip = await page.evaluate(async (across) => {
    await window.paletteKnight.showLines(across);
    const r = document.querySelector("canvas.screen").getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }, across);
  // What the screen shows, smoothing and all: a screenshot of the box, read back in the page.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const shot = (await page.screenshot({ clip, scale: "device" })).toString("base64");
  return page.evaluate(async ({ across, shot }) => {
    const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + shot)).blob());
    const reader = document.createElement("canvas");
    reader.width = bitmap.width;
    reader.height = bitmap.height;
    const context = reader.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, reader.width, reader.height).data;
    const length = across ? reader.height : reader.width;
    const size = length / (across ? 200 : 320);
    const at = (i) => (across ? data[4 * (i * reader.width + (reader.width >> 1))]
                              : data[4 * ((reader.height >> 1) * reader.width + i)]) / 255;
    let worstMass = 0, worstSpacing = 0, previous = null;
    for (let line = 1; line < (across ? 50 : 80) - 1; ++line) {
      let mass = 0, moment = 0;
      for (let i = Math.ceil((4 * line - 2) * size); i < (4 * line + 2) * size; ++i) {
        mass += at(i);
        moment += at(i) * (i + 0.5);
      }
      const centre = moment / mass;
      worstMass = Math.max(worstMass, Math.abs(mass - size));
      if (previous !== null) worstSpacing = Math.max(worstSpacing, Math.abs(centre - previous - 4 * size));
      previous = centre;
    }
    return [worstMass.toFixed(3), worstSpacing.toFixed(3), size.toFixed(3)];
  }, { across, shot });
}

async function layout(name, options) {
  const { context, page } = await open(options);
  const shape = await page.evaluate(() => {
    const rect = (element) => { const r = element.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map((v) => v.toFixed(2)); };
    const pads = [...document.querySelectorAll("div.pad")];
    return {
      canvas: rect(document.querySelector("canvas.screen")),
      box: window.paletteKnight.box,
      ratio: window.devicePixelRatio,
      view: [innerWidth, innerHeight],
      scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      bar: rect(document.querySelector("nav.bar")),
      pads: pads.filter((pad) => !pad.hidden).map(rect),
    };
  });
  say(`layout-${name}`, shape.view.join(" "), shape.scroll.join(" "), shape.canvas.join(" "), shape.bar.join(" "));
  say(`box-${name}`, shape.box.w, shape.box.h, shape.ratio);
  say(`pads-${name}`, shape.pads.length, ...shape.pads.flat());
  say(`rows-${name}`, ...(await lines(page, true)));
  say(`columns-${name}`, ...(await lines(page, false)));
  await context.close();
}

// Holds touch points on the pad's buttons through the DevTools protocol (many fingers at once).
async function touchPad(page) {
  const cdp = await page.context().newCDPSession(page);
  const centre = async (selector) => page.evaluate((selector) => {
    const r = document.querySelector(selector).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);
  const fingers = new Map();
  const send = (type) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: [...fingers.entries()].map(([id, p]) => ({ ...p, id })) });
  return {
    async down(id, selector) { fingers.set(id, await centre(selector)); await send(fingers.size === 1 ? "touchStart" : "touchMove"); },
    async up(id) {
      const point = fingers.get(id);
      fingers.delete(id);
      // A touchEnd names the points still down; the lifted one is gone from the list.
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [...fingers.entries()].map(([i, p]) => ({ ...p, id: i })) });
      void point;
    },
    async tap(id, selector, ms = 120) { await this.down(id, selector); await page.waitForTimeout(ms); await this.up(id); },
  };
}

async function saveGame(page, name) {
  await page.waitForFunction(() => window.paletteKnight.ended !== null, null, { timeout: 15000 });
  await run.keepGame(page, `${name}.keys`, `${name}.jsonl`);
}

const emulated = (page) => page.evaluate(() => Number(window.paletteKnight.emulatedMs()));

// The samples handed over since the log was emptied: the sum of their sizes after the volume
// against before it, over the chunks that had sound.
async function gain(page, ms) {
  await page.evaluate(() => { window.paletteKnight.audio.log.length = 0; });
  await page.waitForTimeout(ms);
  return page.evaluate(() => {
    const log = window.paletteKnight.audio.log.slice(3);  // the gain's glide done
    let posted = 0, before = 0, chunks = 0;
    for (const [p, b] of log) if (b > 0) { posted += p; before += b; ++chunks; }
    return [chunks, before, before > 0 ? (posted / before).toFixed(4) : "none"];
  });
}

await run.steps(async () => {
  const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
  await layout("portrait", { ...phone, viewport: { width: 390, height: 844 } });
  await layout("landscape", { ...phone, viewport: { width: 844, height: 390 } });
  await layout("laptop", { viewport: { width: 1366, height: 650 } });

  {
    // A game on the touch pad, upright.
    const { context, page } = await open({ ...phone, viewport: { width: 390, height: 844 } });
    const pad = await touchPad(page);
    await pad.tap(1, "canvas.screen");
    await page.waitForTimeout(2200);
    await pad.down(1, 'button[data-usage="79"]');       // walk right...
    await page.waitForTimeout(900);
    await pad.down(2, 'button[data-usage="226"]');      // ...and jump at once
    await page.waitForTimeout(300);
    await pad.up(2);
    await page.waitForTimeout(300);
    await pad.up(1);
    await pad.tap(1, 'button[data-usage="44"]');        // a swing
    await pad.tap(1, 'div.pad button[data-action="1"]'); // pause
    const pausedAt = await emulated(page);
    await page.waitForTimeout(400);
    say("touch-pause", (await emulated(page)) - pausedAt, await page.evaluate(() => window.paletteKnight.paused));
    await pad.tap(1, 'div.pad button[data-action="1"]'); // and on
    await page.waitForTimeout(300);
    await pad.down(1, 'button[data-usage="41"]');       // Esc, held until the game looks
    await saveGame(page, "touch");
    await context.close();
  }

  {
    // The keyboard in a laptop window: the pause by focus and visibility, the volume, full screen.
    const { context, page } = await open({ viewport: { width: 1366, height: 650 } });
    await page.keyboard.press("Enter", { delay: 100 });
    await page.waitForTimeout(2200);
    await page.keyboard.down("ArrowRight");
    await page.waitForTimeout(300);
    // The clock is read in the same task that loses the focus, so that the driver's own round
    // trip to the page (tens of milliseconds on a busy machine) is not counted as play.
    // lose and regain: a function, or an expression as text.
    const clockAcross = async (lose, regain) => {
      const losing = typeof lose === "function" ? `(${lose})()` : lose;
      const before = await page.evaluate(`(() => {
        const ms = Number(window.paletteKnight.emulatedMs());
        ${losing};
        return ms;
      })()`);
      await page.waitForTimeout(500);
      const held = await emulated(page);
      const paused = await page.evaluate(() => window.paletteKnight.paused);
      await page.evaluate(regain);
      await page.waitForTimeout(500);
      return [(held - before).toFixed(1), ((await emulated(page)) - held).toFixed(1), paused];
    };
    say("pause-blur", ...(await clockAcross(() => window.dispatchEvent(new Event("blur")),
                                            () => window.dispatchEvent(new Event("focus")))));
    const visibility = (hidden) => {
      Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    };
    say("pause-hidden", ...(await clockAcross(`(${visibility})(true)`, `(${visibility})(false)`)));
    // The lost focus let the arrow go: walk on into the monster, where a hit sounds at every
    // frame of contact.
    await page.keyboard.up("ArrowRight");
    await page.keyboard.down("ArrowRight");
    await page.evaluate(() => { window.paletteKnight.audio.log.length = 0; });
    await page.waitForFunction(() => window.paletteKnight.audio.log.some(([, before]) => before > 0), null, { timeout: 8000 });
    say("gain-full", ...(await gain(page, 350)));
    for (let i = 0; i < 3; ++i) await page.keyboard.press("Minus");
    say("gain-70", ...(await gain(page, 350)));
    await page.keyboard.press("KeyM");
    say("gain-muted", ...(await gain(page, 350)));
    await page.keyboard.up("ArrowRight");
    // A gamepad through a stand-in for the Gamepad API: the stick right walks, A jumps.
    const count = async (line) => (await page.evaluate(() => window.paletteKnight.recording())).split(line).length - 1;
    const walksBefore = await count(" down right\n"), jumpsBefore = await count(" down alt\n");
    await page.evaluate(() => {
      const pad = { index: 0, mapping: "standard", axes: [0, 0, 0, 0],
                    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.standInPad = pad;
      navigator.getGamepads = () => [pad];
      window.dispatchEvent(new Event("gamepadconnected"));
    });
    await page.evaluate(() => { window.standInPad.axes[0] = 1; });
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.standInPad.axes[0] = 0; window.standInPad.buttons[0].pressed = true; });
    await page.waitForTimeout(200);
    await page.evaluate(() => { window.standInPad.buttons[0].pressed = false; });
    await page.waitForTimeout(200);
    say("gamepad", walksBefore, await count(" down right\n"), jumpsBefore, await count(" down alt\n"));
    await page.click("button.fullscreen");
    const entered = await page.evaluate(() => document.fullscreenElement !== null);
    await page.keyboard.press("F11");
    const left = await page.evaluate(() => document.fullscreenElement === null);
    say("fullscreen", entered, left);
    await page.keyboard.down("Escape");
    await saveGame(page, "keys");
    await context.close();
  }

  {
    // The title drawn by the worker and by the page's thread: the same picture read back from
    // the canvas, and the same screen.
    const seen = [];
    for (const init of [null, () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; }]) {
      const { context, page } = await open({ viewport: { width: 1366, height: 650 } }, "", init);
      await page.waitForTimeout(1500);  // the title's picture, still
      const { by, rgba } = await page.evaluate(async () => {
        const { rgba } = await window.paletteKnight.picture();
        return { by: window.paletteKnight.drawnBy(), rgba: Array.from(rgba).join(",") };
      });
      const clip = await page.evaluate(() => {
        const r = document.querySelector("canvas.screen").getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
      });
      seen.push({ by, rgba, shot: (await page.screenshot({ clip })).toString("base64") });
      await context.close();
    }
    say("drawing", seen[0].by, seen[1].by, seen[0].rgba === seen[1].rgba, seen[0].shot === seen[1].shot,
        seen[0].rgba.split(",").some((v, i) => i % 4 !== 3 && v !== "0"));
  }

  {
    // Offline: once the service worker has the site, the page reloads with the server gone.
    const { context, page } = await open({ viewport: { width: 800, height: 600 } }, "");
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => (await caches.keys()).length > 0 &&
      (await (await caches.open((await caches.keys())[0])).keys()).length >= 10, null, { timeout: 10000 });
    run.server.closeAllConnections?.();
    await new Promise((resolve) => run.server.close(resolve));
    run.server = null;
    await page.reload();
    const shown = await page.waitForFunction(() => window.paletteKnight.firstPictureMs !== null, null, { timeout: 15000 })
      .then(() => true, () => false);
    say("offline", shown);
    await context.close();
  }
});
