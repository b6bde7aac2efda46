// The JavaScript yardstick of a whole process: the npm package lindenmayer expands the Koch
// curve (axiom F, F=F+F--F+F) the number of times given and the length is printed.
//
//   NODE_PATH=<folder>/node_modules node lindenmayer_koch.js ITERATIONS
const LSystem = require('lindenmayer');
const iterations = Number(process.argv[2] || 11);
const koch = new LSystem({axiom: 'F', productions: {F: 'F+F--F+F'}});
const result = koch.iterate(iterations);
console.log('length: ' + result.length);
