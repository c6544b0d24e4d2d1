// Makes the built page a site any static host can serve: the manifest and its icons beside the
// page, the service worker with this build's name and file list, and each file precompressed
// (FILE.br and FILE.gz) for the hosts that send such files as they are.
// node pack_site.mjs SITE_FOLDER ICON_FOLDER SOURCE_FOLDER
import { copyFile, readFile, writeFile } from "node:fs/promises";
import { createHash } from "node:crypto";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

import { kSiteFiles } from "./site_files.mjs";

const [site, icons, sourceFolder] = process.argv.slice(2);
if (!site || !icons || !sourceFolder) {
  console.error("usage: node pack_site.mjs SITE_FOLDER ICON_FOLDER SOURCE_FOLDER");
  process.exit(2);
}

for (const size of [32, 64, 128, 256]) {
  await copyFile(join(icons, `${size}x${size}`, "apps", "palette-knight.png"), join(site, `icon-${size}.png`));
}
await copyFile(join(sourceFolder, "manifest.webmanifest"), join(site, "manifest.webmanifest"));

// The build's name: a digest of every file the worker keeps.
const cached = [...kSiteFiles.keys()].filter((name) => name !== "/sw.js");
const digest = createHash("sha256");
for (const name of cached) digest.update(await readFile(join(site, name)));
const worker = (await readFile(join(sourceFolder, "sw.template.js"), "utf8"))
  .replace("@BUILD@", digest.digest("hex").slice(0, 16))
  .replace("@FILES@", JSON.stringify(["./", ...cached.map((name) => "." + name)]));
await writeFile(join(site, "sw.js"), worker);

for (const [name, { compress }] of kSiteFiles) {
  if (!compress) continue;
  const body = await readFile(join(site, name));
  await writeFile(join(site, name + ".gz"), gzipSync(body, { level: 9 }));
  await writeFile(join(site, name + ".br"), brotliCompressSync(body, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length },
  }));
}
