// Node 18 (Debian 12's) keeps File in node:buffer only; the conformance
// suite's HTTP client looks it up as a global when it loads.
globalThis.File ??= require('node:buffer').File;
