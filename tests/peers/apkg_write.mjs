// Writes a deck package with an independent writer (anki-apkg-export): the
// cards and the clip the reader must find again.
//   node apkg_write.mjs OUT.apkg
import fs from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const AnkiExport = require('anki-apkg-export').default;

const out = process.argv[2];
if (!out) {
  console.error('usage: node apkg_write.mjs OUT.apkg');
  process.exit(2);
}
const apkg = new AnkiExport('Peer deck');
apkg.addMedia('x.mp3', Buffer.from('ID3 clip bytes'));
apkg.addCard('Hello', 'World');
apkg.addCard('a &amp; b<br>c', 'said [sound:x.mp3]');
apkg.addCard('Caf&eacute;', '<div>two</div><div>lines</div>');
const zip = await apkg.save();
fs.writeFileSync(out, zip, 'binary');
