#!/usr/bin/env node
// Renders one ZPL II label into a PNG file, offline:
//   node render.js LABEL.zpl OUT.png WIDTH_MM HEIGHT_MM [DOTS_PER_MM]
// The renderer is a WebAssembly module inside the package; any attempt to reach the network
// while rendering is refused and fails the run, so a render that works here works offline.
'use strict';
const fs = require('fs');
const net = require('net');
const dns = require('dns');

function refuse(what) {
  return function () {
    throw new Error('network access while rendering: ' + what);
  };
}
net.Socket.prototype.connect = refuse('socket');
net.connect = net.createConnection = refuse('socket');
dns.lookup = refuse('dns');
globalThis.fetch = refuse('fetch');

async function main() {
  const [zplFile, pngFile, widthMm, heightMm, dpmm] = process.argv.slice(2);
  if (!zplFile || !pngFile || !widthMm || !heightMm) {
    console.error('usage: render.js LABEL.zpl OUT.png WIDTH_MM HEIGHT_MM [DOTS_PER_MM]');
    return 2;
  }
  const { ready } = require('zpl-renderer-js');
  const { api } = await ready;
  const zpl = fs.readFileSync(zplFile, 'latin1');  // the station's labels are 7-bit ASCII
  const png = await api.zplToBase64Async(zpl, Number(widthMm), Number(heightMm), Number(dpmm || 8));
  fs.writeFileSync(pngFile, Buffer.from(png, 'base64'));
  return 0;
}

main().then((code) => process.exit(code), (error) => {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(1);
});
