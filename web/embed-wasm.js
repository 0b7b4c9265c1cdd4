// Writes verdigris-wasm.js: the program's verdigris.wasm inside a script,
// for the page opened from a file, where the browser fetches no file but
// does load a script. Usage: node embed-wasm.js WASM SCRIPT
const fs = require('fs');
const [wasm, script] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString('base64');
fs.writeFileSync(script, '// verdigris.wasm, for the page opened from a file.\nverdigrisWasm("' + base64 + '");\n');
