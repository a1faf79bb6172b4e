// browser_frames: decodes GIFs in Chromium's own image decoder (WebCodecs
// ImageDecoder, the decoder that shows GIFs on web pages) and writes every
// frame as composed for display.
//
//   node browser_frames.mjs OUT_DIR GIF...
//
// For each GIF, OUT_DIR/<name>.rgba gets width*height*4 bytes per frame, and
// standard output gets one JSON line: {"file", "width", "height", "delays"}
// with delays in hundredths, or {"file", "error"}.
import { chromium } from 'playwright-core';
import { readFileSync, writeFileSync, appendFileSync } from 'node:fs';
import { basename, join } from 'node:path';

const [outDir, ...gifs] = process.argv.slice(2);
if (!outDir || gifs.length === 0) {
  console.error('usage: node browser_frames.mjs OUT_DIR GIF...');
  process.exit(2);
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  // ImageDecoder exists only in secure contexts: serve an empty page at an
  // https address answered here, without any network.
  await page.route('https://decoder.test/**', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<html><body></body></html>' }));
  await page.goto('https://decoder.test/');
  for (const gif of gifs) {
    const name = basename(gif, '.gif');
    const rgbaPath = join(outDir, name + '.rgba');
    writeFileSync(rgbaPath, Buffer.alloc(0));
    const base64 = readFileSync(gif).toString('base64');
    const opened = await page.evaluate(async (data) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      try {
        window.decoder = new ImageDecoder({ data: bytes, type: 'image/gif' });
        await window.decoder.tracks.ready;
        await window.decoder.completed;
        return { count: window.decoder.tracks.selectedTrack.frameCount };
      } catch (e) {
        return { error: String(e) };
      }
    }, base64);
    if (opened.error) {
      console.log(JSON.stringify({ file: gif, error: opened.error }));
      continue;
    }
    const delays = [];
    let width = 0, height = 0, failure = null;
    for (let i = 0; i < opened.count && !failure; i++) {
      // One frame at a time, so a big recording never has to fit in one message.
      const frame = await page.evaluate(async (index) => {
        try {
        const { image } = await window.decoder.decode({ frameIndex: index, completeFramesOnly: true });
        const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
        image.close();
        let text = '';
        for (let at = 0; at < pixels.length; at += 0x8000)
          text += String.fromCharCode.apply(null, pixels.subarray(at, at + 0x8000));
        return { width: canvas.width, height: canvas.height, duration: image.duration, pixels: btoa(text) };
        } catch (e) {
          return { error: 'frame ' + index + ': ' + e };
        }
      }, i);
      if (frame.error) {
        failure = frame.error;
        break;
      }
      width = frame.width;
      height = frame.height;
      // ImageDecoder gives microseconds.
      delays.push(Math.round((frame.duration ?? 0) / 10000));
      appendFileSync(rgbaPath, Buffer.from(frame.pixels, 'base64'));
    }
    console.log(JSON.stringify(failure ? { file: gif, error: failure } : { file: gif, width, height, delays }));
  }
} finally {
  await browser.close();
}
