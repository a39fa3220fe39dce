// The official MCP SDK's stdio client, as Claude Desktop uses it, starting
// the bridge with ORVANE_MCP_TOKEN and ORVANE_MCP_PORT against the test host
// of the agent-access server (tests/agent/mcp_host.cpp): initialize,
// tools/list, a tool call showing the seeded mission and a scope refusal,
// first through OrvaneMCP, then through `Orvane --mcp-bridge`.
//   node bridge_check.mjs HOST_PROGRAM ORVANE_MCP ORVANE
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError } from '@modelcontextprotocol/sdk/types.js';

const [hostProgram, bridgeProgram, mainProgram] = process.argv.slice(2);
const host = spawn(hostProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const first = await new Promise((resolve, reject) => {
  const lines = createInterface({ input: host.stdout });
  lines.once('line', resolve);
  host.once('exit', (code) => reject(new Error('host ended early: ' + code)));
});
const info = JSON.parse(first);

let failed = false;
function check(cond, what) {
  if (!cond) {
    console.error('FAILED: ' + what);
    failed = true;
  }
}

async function connect(command, args, token) {
  const transport = new StdioClientTransport({
    command,
    args,
    env: { ORVANE_MCP_TOKEN: token, ORVANE_MCP_PORT: String(info.port) },
    stderr: 'pipe',
  });
  let notes = '';
  transport.stderr?.on('data', (chunk) => { notes += chunk; });
  const client = new Client({ name: 'orvane-bridge-check', version: '1.0.0' });
  await client.connect(transport);
  return { client, notes: () => notes };
}

const bridges = [
  ['OrvaneMCP', bridgeProgram, []],
  ['Orvane --mcp-bridge', mainProgram, ['--mcp-bridge']],
];
try {
  for (const [name, command, args] of bridges) {
    const claude = await connect(command, args, info.claude);
    check(claude.client.getServerVersion()?.name === 'orvane', `${name}: initialize`);
    const tools = (await claude.client.listTools()).tools.map((t) => t.name);
    check(tools.includes('get_status') && tools.includes('propose_plan'), `${name}: tools/list for Claude Desktop`);
    const status = await claude.client.callTool({ name: 'get_status', arguments: {} });
    check(status.isError === false, `${name}: get_status is not an error`);
    const record = JSON.parse(status.content[0].text);
    check(record.mission?.goal === 'Ship the quarterly draft', `${name}: get_status shows the seeded mission`);

    const reader = await connect(command, args, info.read);
    try {
      await reader.client.callTool({ name: 'add_task', arguments: { title: 'x' } });
      check(false, `${name}: add_task for a reader is refused`);
    } catch (e) {
      check(e instanceof McpError && e.code === -32003, `${name}: add_task for a reader: -32003, got ` + e);
    }
    await claude.client.close();
    await reader.client.close();
    const notes = claude.notes();
    check(notes.startsWith(`orvane bridge: started, talking to http://127.0.0.1:${info.port}/mcp\n`),
      `${name}: its first note, got ` + JSON.stringify(notes));
    check(!notes.includes(info.claude), `${name}: the key never reaches standard error`);
  }
} catch (e) {
  console.error('FAILED: ' + (e?.stack ?? e));
  failed = true;
} finally {
  host.stdin.end();
}
await new Promise((resolve) => host.once('exit', resolve));
process.exit(failed ? 1 : 0);
