// Reads a 3D model file with readers that are not Ramiflor's: three.js's loaders (OBJ, PLY,
// glTF binary, VRML 2.0), the Khronos glTF validator and Assimp's `assimp info`, and prints
// what each found as one JSON object:
//
//   node read-model.mjs FILE [--positions]
//
//   { "three": { "vertices", "triangles", "min": [x, y, z], "max": [...],
//                "colors": { "R,G,B": triangles, ... },
//                "positions"?: [[x, y, z], ...], "faces"?: [[corner, corner, corner], ...] },
//     "validator": { "errors", "warnings", "vertices", "triangles", "messages" }   (.glb)
//     "assimp": { "faces", "min", "max" } or { "error" } }                       (.obj .ply .glb)
//
// three.js keeps the vertices of glTF and of PLY files with vertex colours as the file has
// them. Its OBJ and VRML loaders give each triangle corners of its own, so for those two the
// vertices are counted as the formats' documentation defines them: one "v" statement of OBJ a
// vertex; three numbers of the Coordinate node's "point" field of VRML a vertex. Assimp's
// importers also make corners of their own (info -r counts three a face), so only its faces
// and box are taken. The colours are each triangle's, 8-bit sRGB as a document gives them:
// from the vertex colours where the file has them, else from the material (OBJ: the MTL file
// it names, read by three.js's MTL loader).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import * as THREE from 'three';
import { pathToFileURL } from 'node:url';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { MTLLoader } from 'three/examples/jsm/loaders/MTLLoader.js';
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
  const colors = {};
  const faces = [];
  object.traverse((node) => {
    if (!node.isMesh) return;
    const g = node.geometry;
    const p = g.getAttribute('position');
    vertices += p.count;
    const count = (g.index ? g.index.count : p.count) / 3;
    triangles += count;
    const vertexColors = g.getAttribute('color');
    const materials = Array.isArray(node.material) ? node.material : [node.material];
    const groups = g.groups.length ? g.groups : [{ start: 0, count: 3 * count, materialIndex: 0 }];
    const c = new THREE.Color();
    for (const group of groups) {
      for (let t = group.start / 3; t < (group.start + group.count) / 3; ++t) {
        if (vertexColors) {
          const corner = g.index ? g.index.getX(3 * t) : 3 * t;
          c.fromBufferAttribute(vertexColors, corner);
        } else {
          c.copy(materials[group.materialIndex].color);
        }
        const srgb = c.getRGB({}, THREE.SRGBColorSpace);
        const key = [srgb.r, srgb.g, srgb.b].map((x) => Math.round(x * 255)).join(',');
        colors[key] = (colors[key] ?? 0) + 1;
      }
    }
    const v = new THREE.Vector3();
    for (let i = 0; i < p.count; ++i) {
      v.fromBufferAttribute(p, i).applyMatrix4(node.matrixWorld);
      box.expandByPoint(v);
      if (withPositions) positions.push([v.x, v.y, v.z]);
    }
    for (let t = 0; withPositions && t < count; ++t) {
      const corner = (k) => {
        const i = g.index ? g.index.getX(3 * t + k) : 3 * t + k;
        return new THREE.Vector3().fromBufferAttribute(p, i).applyMatrix4(node.matrixWorld).toArray();
      };
      faces.push([corner(0), corner(1), corner(2)]);
    }
  });
  const result = {
    vertices,
    triangles,
    min: vertices ? box.min.toArray() : null,
    max: vertices ? box.max.toArray() : null,
    colors,
  };
  if (withPositions) Object.assign(result, { positions, faces });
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
    const loader = new OBJLoader();
    const mtllib = /^mtllib\s+(.*\S)\s*$/m.exec(text);
    if (mtllib) {
      const mtl = readFileSync(join(dirname(file), mtllib[1]), 'latin1');
      const materials = new MTLLoader().parse(mtl, '');
      materials.preload();
      loader.setMaterials(materials);
    }
    const result = Measure(loader.parse(text), withPositions);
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
// A file it cannot load gives { "error": its words }.
function ReadAssimp(file) {
  let out;
  try {
    out = execFileSync('assimp', ['info', file, '-r'], { encoding: 'latin1' });
  } catch (e) {
    return { error: (/^ERROR: (.*)$/m.exec(e.stdout ?? '') ?? [e.message])[0].trim() };
  }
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

// What every reader found in the file.
export async function ReadModel(file, withPositions = false) {
  const bytes = readFileSync(file);
  const result = { three: await ReadThree(file, bytes, withPositions) };
  if (/\.glb$/i.test(file)) result.validator = await ReadValidator(bytes);
  if (/\.(obj|ply|glb)$/i.test(file)) result.assimp = ReadAssimp(file);
  return result;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const file = process.argv[2];
  if (!file) {
    console.error('usage: node read-model.mjs FILE [--positions]');
    process.exit(2);
  }
  console.log(JSON.stringify(await ReadModel(file, process.argv.includes('--positions'))));
}
