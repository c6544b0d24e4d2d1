// The web page's costs as a new player meets them, in headless Chromium (not a test: figures for
// bench/README.md). Each figure stands beside a floor of the same run:
// - the first picture over 1.6 Mbit/s with 150 ms latency, beside an empty page fetched over the
//   same line;
// - the bytes a first visit and a revisit transfer (what the network carried, compressed);
// - the page's main thread busy on the title and in play, in percent of a core, beside a blank
//   page over the same time (CDP's TaskDuration), and the processor time of the renderer
//   processes over the same spans (every thread: the page's drawing worker, compositor, audio).
// node page_bench.mjs SITE_FOLDER
// Chromium as the page's tests start it (playwright-core from their node_modules).
import { launchChromium } from "../../tests/web/chromium.mjs";

import { servePage } from "../../hosts/web/serve.mjs";

const [site] = process.argv.slice(2);
if (!site) {
  console.error("usage: node page_bench.mjs SITE_FOLDER");
  process.exit(2);
}
const { server, url } = await servePage(site);
const browser = await launchChromium((process.env.PK_BENCH_ARGS ?? "--disable-gpu").split(" ").filter(Boolean));
const kLine = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };

// Bytes the server has written, over all its connections (the service worker's fetches too).
const sockets = new Set();
server.on("connection", (socket) => sockets.add(socket));
const written = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);

async function session(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, ...options });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Performance.enable");
  return { context, page, cdp };
}

// The page's main thread (TaskDuration), and beside it every thread of the renderer processes
// (the page's workers, its compositor and audio threads among them): the processor time each
// process alive at both ends spent in between.
const browserCdp = await browser.newBrowserCDPSession();
const rendererCpu = async () => new Map((await browserCdp.send("SystemInfo.getProcessInfo")).processInfo
  .filter((p) => p.type === "renderer").map((p) => [p.id, p.cpuTime]));
let lastRenderers = 0;
const busy = async (cdp, ms, page) => {
  const metric = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const before = await metric();
  const renderersBefore = await rendererCpu();
  await page.waitForTimeout(ms);
  const main = (100 * ((await metric()) - before)) / (ms / 1000);
  let spent = 0;
  for (const [id, cpu] of await rendererCpu()) spent += renderersBefore.has(id) ? cpu - renderersBefore.get(id) : 0;
  lastRenderers = (100 * spent) / (ms / 1000);
  return main;
};
const renderers = () => `${lastRenderers.toFixed(2)} % of a core`;

const figures = [];
const figure = (name, value) => { figures.push(`${name}: ${value}`); };
try {
  {
    const s = await session();
    await s.cdp.send("Network.emulateNetworkConditions", kLine);
    const started = Date.now();
    await s.page.goto("data:text/html,<p>empty</p>");
    await s.page.goto(url + "manifest.webmanifest").catch(() => {});
    figure("empty fetch over the line (floor)", `${Date.now() - started} ms`);
    await s.context.close();
  }
  {
    // The line's emulation covers the page's own requests: the service worker, whose fetches
    // it would not slow, is kept out of this visit.
    const s = await session({ serviceWorkers: "block" });
    await s.cdp.send("Network.emulateNetworkConditions", kLine);
    const started = Date.now();
    await s.page.goto(url);
    await s.page.waitForFunction(() => window.paletteKnight?.firstPictureMs != null, null, { timeout: 60000 });
    figure("first picture over 1.6 Mbit/s, 150 ms", `${Date.now() - started} ms`);
    await s.context.close();
  }
  {
    const s = await session();
    const before = written();
    await s.page.goto(url);
    await s.page.waitForFunction(() => window.paletteKnight?.firstPictureMs != null, null, { timeout: 60000 });
    await s.page.evaluate(() => Promise.race([navigator.serviceWorker?.ready,
                                              new Promise((resolve) => setTimeout(resolve, 3000))]));
    await s.page.waitForTimeout(1500);  // the service worker fills its cache
    figure("first visit transfer (all the server sent)", `${((written() - before) / 1024).toFixed(1)} KB`);
    const again = written();
    await s.page.reload();
    await s.page.waitForFunction(() => window.paletteKnight?.firstPictureMs != null, null, { timeout: 60000 });
    await s.page.waitForTimeout(1000);
    figure("revisit transfer", `${((written() - again) / 1024).toFixed(1)} KB`);
    await s.context.close();
  }
  {
    const blank = await session();
    await blank.page.goto("data:text/html,<p>blank</p>");
    await blank.page.waitForTimeout(1000);  // the processes of the visits before have gone
    figure("blank page main thread (floor)", `${(await busy(blank.cdp, 5000, blank.page)).toFixed(2)} % of a core`);
    figure("blank page renderer processes (floor)", renderers());
    await blank.context.close();
    const s = await session();
    await s.page.goto(url);
    await s.page.waitForFunction(() => window.paletteKnight?.firstPictureMs != null, null, { timeout: 60000 });
    await s.page.waitForTimeout(1000);
    figure("title main thread", `${(await busy(s.cdp, 5000, s.page)).toFixed(2)} % of a core`);
    figure("title renderer processes", renderers());
    await s.page.keyboard.press("Enter");
    await s.page.waitForTimeout(2000);
    await s.page.keyboard.down("ArrowRight");
    figure("play main thread", `${(await busy(s.cdp, 5000, s.page)).toFixed(2)} % of a core`);
    figure("play renderer processes", renderers());
    await s.context.close();
  }
} finally {
  console.log(figures.join("\n"));
  await browser.close();
  server.close();
}
