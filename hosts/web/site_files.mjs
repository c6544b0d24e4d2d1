// The files of the page's site, with their types and whether they are sent compressed.
export const kSiteFiles = new Map([
  ["/index.html", { type: "text/html; charset=utf-8", compress: true }],
  ["/index.js", { type: "text/javascript; charset=utf-8", compress: true }],
  ["/index.wasm", { type: "application/wasm", compress: true }],
  ["/index.data", { type: "application/octet-stream", compress: true }],
  ["/sw.js", { type: "text/javascript; charset=utf-8", compress: true }],
  ["/manifest.webmanifest", { type: "application/manifest+json", compress: true }],
  ["/icon-32.png", { type: "image/png", compress: false }],
  ["/icon-64.png", { type: "image/png", compress: false }],
  ["/icon-128.png", { type: "image/png", compress: false }],
  ["/icon-256.png", { type: "image/png", compress: false }],
]);
