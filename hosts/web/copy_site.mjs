// Copies the built site (site_files.mjs, with the precompressed copies beside them) into one
// folder that any static host can serve as it is: `node copy_site.mjs BUILD_FOLDER OUT_FOLDER`.
import { copyFile, mkdir, access } from "node:fs/promises";
import { join } from "node:path";

import { kSiteFiles } from "./site_files.mjs";

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error("usage: node copy_site.mjs BUILD_FOLDER OUT_FOLDER");
  process.exit(2);
}
await mkdir(to, { recursive: true });
for (const [name, { compress }] of kSiteFiles) {
  for (const suffix of compress ? ["", ".br", ".gz"] : [""]) {
    const source = join(from, name + suffix);
    try {
      await access(source);
    } catch {
      console.error(`palette-knight: ${source} is missing: build the page first (make web)`);
      process.exit(1);
    }
    await copyFile(source, join(to, name + suffix));
  }
}
