// Reads exported three.js materials as a three.js program does: the JSON
// through THREE.MaterialLoader, the copied code run with THREE as a global.
// Usage: node read-three.mjs cases.json
// cases.json holds an array of { name, json, code, uuid, color, specular,
// emissive, shininess, opacityBits, transparent }: the files to read and what
// they must give. opacityBits are the bits of the view's 32-bit float.
// Prints every difference and exits with 1 when there is one.
import { readFileSync } from 'node:fs';
import * as THREE from 'three';

globalThis.THREE = THREE;

const floatBits = (value) => {
  const view = new DataView(new ArrayBuffer(4));
  view.setFloat32(0, value);
  return view.getUint32(0);
};

const hex = (n) => '0x' + n.toString(16).padStart(6, '0');

const cases = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const differences = [];
let read = 0;
for (const c of cases) {
  const fromJson = new THREE.MaterialLoader().parse(JSON.parse(readFileSync(c.json, 'utf8')));
  // Indirect eval: global scope, and the value of the code's expression.
  const fromCode = (0, eval)(readFileSync(c.code, 'utf8'));
  for (const [how, m] of [['JSON', fromJson], ['code', fromCode]]) {
    const check = (what, got, want) => {
      if (got !== want) differences.push(`${c.name}, ${how}: ${what} is ${got}, not ${want}`);
    };
    if (!(m instanceof THREE.MeshPhongMaterial)) {
      differences.push(`${c.name}, ${how}: not a MeshPhongMaterial but ${m && m.type}`);
      continue;
    }
    check('color', hex(m.color.getHex()), hex(c.color));
    check('specular', hex(m.specular.getHex()), hex(c.specular));
    check('emissive', hex(m.emissive.getHex()), hex(c.emissive));
    check('shininess', m.shininess, c.shininess);
    check('opacity bits', floatBits(m.opacity), c.opacityBits);
    check('transparent', m.transparent, c.transparent);
    if (how === 'JSON') check('uuid', m.uuid, c.uuid);
    ++read;
  }
}
for (const d of differences) console.log(d);
console.log(`three ${THREE.REVISION}: ${read} materials read, ${differences.length} differences`);
process.exit(differences.length === 0 && read === 2 * cases.length ? 0 : 1);
