// Serves the built page's site (site_files.mjs) on 127.0.0.1 only, and nothing else from the
// folder. `node serve.mjs DIR [PORT]` prints the address; port 0 (the default for the tests)
// takes any free one. GET and HEAD; a file precompressed beside it (FILE.br, FILE.gz) goes out
// as it is with its Content-Encoding when the browser takes it; every answer carries an ETag
// and Last-Modified, and a request that names them gets 304 while the file is unchanged.
// Cache-Control asks the browser to check each time: the names stay from build to build, and a
// check costs a 304 (a visit with the service worker in place asks for sw.js alone). A
// request-target that is not a URL gets 400.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { kSiteFiles } from "./site_files.mjs";

// The encodings a request accepts, from its Accept-Encoding (q=0 refuses one).
function accepted(header) {
  const names = new Set();
  for (const part of (header ?? "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  return names;
}

// The file to send: the best precompressed copy the browser accepts, else the file itself.
async function choose(folder, name, compress, acceptEncoding) {
  const encodings = accepted(acceptEncoding);
  if (compress) {
    for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
      if (!encodings.has(encoding)) continue;
      try {
        const path = join(folder, name + suffix);
        return { path, encoding, info: await stat(path) };
      } catch {}
    }
  }
  const path = join(folder, name);
  return { path, encoding: null, info: await stat(path) };
}

function notModified(request, etag, modified) {
  const match = request.headers["if-none-match"];
  if (match !== undefined) return match.split(",").some((tag) => tag.trim() === etag || tag.trim() === "*");
  const since = Date.parse(request.headers["if-modified-since"] ?? "");
  return !Number.isNaN(since) && Math.floor(modified / 1000) * 1000 <= since;
}

// Resolves to { server, url } once listening.
export function servePage(folder, port = 0) {
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = new URL(request.url, "http://127.0.0.1").pathname;
    } catch {
      // A request-target no URL can be made of ("//[", "http://x:99999/"): refused, and the
      // server goes on.
      response.writeHead(400, { "Content-Type": "text/plain" }).end("bad request\n");
      return;
    }
    const name = path === "/" ? "/index.html" : path;
    const file = kSiteFiles.get(name);
    if (file === undefined) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { "Content-Type": "text/plain", Allow: "GET, HEAD" }).end("only GET and HEAD\n");
      return;
    }
    let chosen;
    try {
      chosen = await choose(folder, name, file.compress, request.headers["accept-encoding"]);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not built\n");
      return;
    }
    const { info, encoding } = chosen;
    const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? "-" + encoding : ""}"`;
    const headers = {
      "Content-Type": file.type,
      "Cache-Control": "no-cache",
      ETag: etag,
      "Last-Modified": new Date(info.mtimeMs).toUTCString(),
      ...(file.compress ? { Vary: "Accept-Encoding" } : {}),
      ...(encoding ? { "Content-Encoding": encoding } : {}),
    };
    if (notModified(request, etag, info.mtimeMs)) {
      response.writeHead(304, headers).end();
      return;
    }
    if (request.method === "HEAD") {
      response.writeHead(200, { ...headers, "Content-Length": info.size }).end();
      return;
    }
    try {
      const body = await readFile(chosen.path);
      response.writeHead(200, { ...headers, "Content-Length": body.length }).end(body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not built\n");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] ?? 8080);
  if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  try {
    const { url } = await servePage(folder, port);
    console.log(`palette-knight: serving ${folder} at ${url} (Ctrl+C stops)`);
  } catch (error) {
    console.error(`palette-knight: cannot serve on 127.0.0.1:${port} (${error.message})`);
    process.exit(1);
  }
}
