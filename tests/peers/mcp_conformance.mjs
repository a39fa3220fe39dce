// The MCP conformance suite's server checks against the agent-access
// server, through a proxy that adds the full-access client's bearer header.
// The scenarios of initialize, ping and tools are run; those that need what
// this server does not offer by design (an event stream, sessions, GET,
// logging, sampling or elicitation, the suite's own test tools) must fail,
// and every other scenario must pass.
//   node mcp_conformance.mjs HOST_PROGRAM
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { startBearerProxy } from './bearer_proxy.mjs';

// Scenario -> whether it passes here.
const SCENARIOS = {
  'server-initialize': true,
  ping: true,
  'tools-list': true,
  'dns-rebinding-protection': true,
  // Each calls a tool of the suite's own test server, which this server does not have.
  'tools-call-simple-text': false,
  'tools-call-error': false,
  // Logging notifications and progress ride on an event stream this server does not open.
  'tools-call-with-logging': false,
  'tools-call-with-progress': false,
};

const [hostProgram] = process.argv.slice(2);
const host = spawn(hostProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const first = await new Promise((resolve, reject) => {
  createInterface({ input: host.stdout }).once('line', resolve);
  host.once('exit', (code) => reject(new Error('host ended early: ' + code)));
});
const info = JSON.parse(first);
const proxy = await startBearerProxy(info.port, info.full);
const suite = join('node_modules', '@modelcontextprotocol', 'conformance', 'dist', 'index.js');

let failed = false;
for (const [scenario, shouldPass] of Object.entries(SCENARIOS)) {
  const out = mkdtempSync(join(tmpdir(), 'orvane-conformance-'));
  // Run beside the proxy, which serves from this process's event loop.
  const run = await new Promise((resolve) => {
    const child = spawn(process.execPath, [suite, 'server', '--url', `http://localhost:${proxy.port}/mcp`,
      '--scenario', scenario, '-o', out]);
    let text = '';
    child.stdout.on('data', (d) => { text += d; });
    child.stderr.on('data', (d) => { text += d; });
    const timer = setTimeout(() => child.kill(), 60000);
    child.on('exit', (status) => {
      clearTimeout(timer);
      resolve({ status, output: text });
    });
  });
  const checks = [];
  for (const dir of readdirSync(out, { recursive: true })) {
    if (!String(dir).endsWith('checks.json')) continue;
    checks.push(...JSON.parse(readFileSync(join(out, String(dir)), 'utf8')));
  }
  rmSync(out, { recursive: true, force: true });
  const bad = checks.filter((c) => c.status === 'FAILURE');
  const passed = run.status === 0 && checks.length > 0 && bad.length === 0;
  const summary = bad.map((c) => `${c.id}: ${c.errorMessage ?? ''}`).join('; ');
  console.log(`${scenario}: ${passed ? 'passed' : 'failed'}${summary ? ' (' + summary + ')' : ''}`);
  if (passed !== shouldPass) {
    console.error(`FAILED: ${scenario} ${passed ? 'passed, but was expected to fail' : 'failed'}`);
    if (!passed) console.error(run.output);
    failed = true;
  }
}
proxy.close();
host.stdin.end();
await new Promise((resolve) => host.once('exit', resolve));
process.exit(failed ? 1 : 0);
