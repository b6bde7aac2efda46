// Reads a 3D model file with readers that are not Ramiflor's: three.js's loaders (OBJ, PLY,
// glTF binary, VRML 2.0), the Khronos glTF validator and Assimp's `assimp info`, and prints
// what each found as one JSON object:
//
//   node read-model.mjs FILE [--positions]
//
//   { "three": { "vertices", "triangles", "min": [x, y, z], "max": [...], "positions"? },
//     "validator": { "errors", "warnings", "vertices", "triangles", "messages" }   (.glb)
//     "assimp": { "faces", "min", "max" } }                                      (.obj .ply .glb)
//
// three.js keeps the vertices of glTF and of PLY files with vertex colours as the file has
// them. Its OBJ and VRML loaders give each triangle corners of its own, so for those two the
// vertices are counted as the formats' documentation defines them: one "v" statement of OBJ a
// vertex; three numbers of the Coordinate node's "point" field of VRML a vertex. Assimp's
// importers also make corners of their own (info -r counts three a face), so only its faces
// and box are taken.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { PLYLoader } from 'three/examples/jsm/loaders/PLYLoader.js';
import { VRMLLoader } from 'three/examples/jsm/loaders/VRMLLoader.js';
import validator from 'gltf-validator';

// The vertices and triangles of every mesh under the object, and their box in world space.
function Measure(object, withPositions) {
  object.updateMatrixWorld(true);
  let vertices = 0;
  let triangles = 0;
  const box = new THREE.Box3();
  const positions = [];
  object.traverse((node) => {
    if (!node.isMesh) return;
    const g = node.geometry;
    const p = g.getAttribute('position');
    vertices += p.count;
    triangles += (g.index ? g.index.count : p.count) / 3;
    const v = new THREE.Vector3();
    for (let i = 0; i < p.count; ++i) {
      v.fromBufferAttribute(p, i).applyMatrix4(node.matrixWorld);
      box.expandByPoint(v);
      if (withPositions) positions.push([v.x, v.y, v.z]);
    }
  });
  const result = {
    vertices,
    triangles,
    min: vertices ? box.min.toArray() : null,
    max: vertices ? box.max.toArray() : null,
  };
  if (withPositions) result.positions = positions;
  return result;
}

function ArrayBufferOf(bytes) {
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
}

async function ReadThree(file, bytes, withPositions) {
  const extension = file.slice(file.lastIndexOf('.') + 1).toLowerCase();
  if (extension === 'glb') {
    const gltf = await new Promise((resolve, reject) =>
      new GLTFLoader().parse(ArrayBufferOf(bytes), '', resolve, reject));
    return Measure(gltf.scene, withPositions);
  }
  if (extension === 'ply') {
    const geometry = new PLYLoader().parse(ArrayBufferOf(bytes));
    return Measure(new THREE.Mesh(geometry), withPositions);
  }
  const text = bytes.toString('latin1');
  if (extension === 'obj') {
    const result = Measure(new OBJLoader().parse(text), withPositions);
    result.vertices = text.split('\n').filter((line) => /^v\s/.test(line)).length;
    return result;
  }
  if (extension === 'wrl') {
    const result = Measure(new VRMLLoader().parse(text, ''), withPositions);
    const points = /point\s*\[([^\]]*)\]/.exec(text);
    const numbers = points ? points[1].split(/[\s,]+/).filter((s) => s !== '') : [];
    result.vertices = numbers.length / 3;
    return result;
  }
  throw new Error(`no reader for .${extension}`);
}

async function ReadValidator(bytes) {
  const report = await validator.validateBytes(new Uint8Array(bytes), { maxIssues: 20 });
  return {
    errors: report.issues.numErrors,
    warnings: report.issues.numWarnings,
    vertices: report.info.totalVertexCount,
    triangles: report.info.totalTriangleCount,
    messages: report.issues.messages.map((m) => `${m.code} ${m.pointer ?? ''}: ${m.message}`),
  };
}

// `assimp info -r FILE`: its "Faces:" and the "Minimum point" and "Maximum point" lines.
function ReadAssimp(file) {
  const out = execFileSync('assimp', ['info', file, '-r'], { encoding: 'latin1' });
  const number = (label) => {
    const m = new RegExp(`^${label}:\\s*(\\d+)`, 'm').exec(out);
    return m ? Number(m[1]) : null;
  };
  const point = (label) => {
    const m = new RegExp(`^${label}\\s*\\(([^)]*)\\)`, 'm').exec(out);
    return m ? m[1].trim().split(/\s+/).map(Number) : null;
  };
  return { faces: number('Faces'), min: point('Minimum point'), max: point('Maximum point') };
}

const file = process.argv[2];
if (!file) {
  console.error('usage: node read-model.mjs FILE [--positions]');
  process.exit(2);
}
const bytes = readFileSync(file);
const result = { three: await ReadThree(file, bytes, process.argv.includes('--positions')) };
if (/\.glb$/i.test(file)) result.validator = await ReadValidator(bytes);
if (/\.(obj|ply|glb)$/i.test(file)) result.assimp = ReadAssimp(file);
console.log(JSON.stringify(result));
