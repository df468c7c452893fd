// Reads exported glTF files as the programs that take them do: Khronos'
// glTF-Validator (any error or warning is a difference) and three.js's
// GLTFLoader, whose material must hold exactly the factors written. A case
// with "edit" is loaded, changed as a three.js user would (its colour set,
// or nothing) and written again by three.js's GLTFExporter to edit.out.
// Usage: node read-gltf.mjs cases.json
// cases.json holds an array of { name, file, materialName, numbers, baseColor
// [4], metallic, roughness, specularColor [3], emissive [3], blend, edit? {
// color [3] | null, out } }, the factors as the floats written.
// Prints every difference and exits with 1 when there is one.
import { readFileSync, writeFileSync } from 'node:fs';
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';
import validator from 'gltf-validator';

// GLTFLoader reports the progress of fetching a data URI with the browser's
// ProgressEvent; GLTFExporter makes its data URI through the browser's
// FileReader. Node has Event, Blob and fetch, but neither of these.
globalThis.ProgressEvent ??= class extends Event {
  constructor(type, init = {}) {
    super(type);
    Object.assign(this, init);
  }
};
globalThis.FileReader = class {
  readAsDataURL(blob) {
    blob.arrayBuffer().then((b) => {
      this.result = `data:${blob.type || 'application/octet-stream'};base64,${Buffer.from(b).toString('base64')}`;
      this.onloadend();
    });
  }
  readAsArrayBuffer(blob) {
    blob.arrayBuffer().then((b) => {
      this.result = b;
      this.onloadend();
    });
  }
};

const cases = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const differences = [];
let read = 0;

const load = (bytes) =>
  new Promise((resolve, reject) => {
    const data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    new GLTFLoader().parse(data, '', resolve, reject);
  });

const meshMaterials = (scene) => {
  const found = [];
  scene.traverse((o) => {
    if (o.isMesh) found.push(o.material);
  });
  return found;
};

for (const c of cases) {
  const bytes = readFileSync(c.file);
  const report = await validator.validateBytes(new Uint8Array(bytes), { uri: c.file });
  for (const message of report.issues.messages)
    if (message.severity <= 1)
      differences.push(`${c.name}: validator ${message.severity === 0 ? 'error' : 'warning'} ${message.code} at ${message.pointer}: ${message.message}`);
  if (report.issues.numErrors + report.issues.numWarnings === 0) ++read;

  let gltf;
  try {
    gltf = await load(bytes);
  } catch (error) {
    differences.push(`${c.name}: GLTFLoader failed: ${error}`);
    continue;
  }
  const materials = meshMaterials(gltf.scene);
  if (materials.length !== 1 || !(materials[0] instanceof THREE.MeshPhysicalMaterial)) {
    differences.push(`${c.name}: not one MeshPhysicalMaterial but ${materials.map((m) => m.type)}`);
    continue;
  }
  const m = materials[0];
  const check = (what, got, want) => {
    if (got !== want) differences.push(`${c.name}: ${what} is ${got}, not ${want}`);
  };
  // The file's decimals read as doubles; the written floats are their
  // nearest floats.
  const checkFloat = (what, got, want) => check(what, Math.fround(got), want);
  check('name', m.name, c.materialName);
  ['r', 'g', 'b'].forEach((k, i) => {
    checkFloat(`color.${k}`, m.color[k], c.baseColor[i]);
    checkFloat(`specularColor.${k}`, m.specularColor[k], c.specularColor[i]);
    checkFloat(`emissive.${k}`, m.emissive[k], c.emissive[i]);
  });
  checkFloat('opacity', m.opacity, c.baseColor[3]);
  check('transparent', m.transparent, c.blend);
  check('metalness', m.metalness, c.metallic);
  checkFloat('roughness', m.roughness, c.roughness);
  check('specularIntensity', m.specularIntensity, 1);
  check('emissiveIntensity', m.emissiveIntensity, 1);
  check('userData.material', m.userData.material, c.numbers);
  ++read;

  if (c.edit) {
    if (c.edit.color) m.color.setRGB(...c.edit.color);
    const json = await new GLTFExporter().parseAsync(gltf.scene, { binary: false });
    writeFileSync(c.edit.out, JSON.stringify(json));
  }
}
for (const d of differences) console.log(d);
console.log(`three ${THREE.REVISION}, glTF-Validator ${validator.version()}: ${read} reads passed, ${differences.length} differences`);
process.exit(differences.length === 0 && read === 2 * cases.length ? 0 : 1);
