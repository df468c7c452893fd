// Writes what three.js itself saves with Material.toJSON(), for the readers'
// tests: a material loaded from a JSON file and then edited as a three.js
// program would, or the material a piece of code constructs.
// Usage: node three-tojson.mjs cases.json
// cases.json holds an array of { json, color, shininess, output } (load json,
// set the colour and the shininess) or { code, output } (run the code with
// THREE as a global).
import { readFileSync, writeFileSync } from 'node:fs';
import * as THREE from 'three';

globalThis.THREE = THREE;
Object.assign(globalThis, THREE); // code that imports the names it uses

for (const c of JSON.parse(readFileSync(process.argv[2], 'utf8'))) {
  let material;
  if (c.json !== undefined) {
    material = new THREE.MaterialLoader().parse(JSON.parse(readFileSync(c.json, 'utf8')));
    material.color.setHex(c.color);
    material.shininess = c.shininess;
  } else {
    // Indirect eval: global scope, and the value of the code's expression.
    material = (0, eval)(c.code);
  }
  writeFileSync(c.output, JSON.stringify(material.toJSON(), null, 2));
}
console.log(`three ${THREE.REVISION}: written`);
