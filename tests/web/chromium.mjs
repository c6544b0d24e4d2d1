// Headless Chromium from the machine's own package, started as the page's tests and its
// benchmark all start it: quiet (no first-run pages, no background traffic), sandboxed unless
// run as root, whose sandbox Chromium cannot start.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import { chromium } from "playwright-core";

function findOnPath(name) {
  for (const folder of (process.env.PATH ?? "").split(delimiter)) {
    const candidate = join(folder, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error(`${name} is not on PATH`);
}

// args: the switches of this run beyond the quiet ones every run has.
export function launchChromium(args) {
  return chromium.launch({
    executablePath: process.env.PK_CHROMIUM ?? findOnPath("chromium"),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-quic", "--no-first-run", "--disable-background-networking", ...args],
  });
}
