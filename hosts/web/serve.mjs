// Serves the built page (index.html, index.js, index.wasm, index.data) on 127.0.0.1 only, and
// nothing else from the folder. `node serve.mjs DIR [PORT]` prints the address; port 0 (the
// default for the tests) takes any free one. A request-target that is not a URL gets 400.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const kFiles = new Map([
  ["/index.html", "text/html; charset=utf-8"],
  ["/index.js", "text/javascript; charset=utf-8"],
  ["/index.wasm", "application/wasm"],
  ["/index.data", "application/octet-stream"],
]);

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
    const type = kFiles.get(name);
    if (request.method !== "GET" || type === undefined) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    try {
      const body = await readFile(join(folder, name));
      response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-cache" }).end(body);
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
