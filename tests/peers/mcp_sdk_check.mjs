// The official MCP SDK's client against the agent-access server: the test
// host (tests/agent/mcp_host.cpp) runs the server on a free port and prints
// its port and three clients' tokens; this script connects with a bearer
// header and checks initialize, the tools each client is given, a tool
// call, a scope refusal and a refused token.
//   node mcp_sdk_check.mjs HOST_PROGRAM
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { McpError } from '@modelcontextprotocol/sdk/types.js';

const [hostProgram] = process.argv.slice(2);
const host = spawn(hostProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const first = await new Promise((resolve, reject) => {
  const lines = createInterface({ input: host.stdout });
  lines.once('line', resolve);
  host.once('exit', (code) => reject(new Error('host ended early: ' + code)));
});
const info = JSON.parse(first);
const url = new URL(`http://127.0.0.1:${info.port}/mcp`);

let failed = false;
function check(cond, what) {
  if (!cond) {
    console.error('FAILED: ' + what);
    failed = true;
  }
}

async function connect(token) {
  const transport = new StreamableHTTPClientTransport(url, {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  const client = new Client({ name: 'orvane-sdk-check', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

const AGENT_TOOLS = ['get_status', 'get_context_thread', 'add_task', 'set_reminder', 'start_cowork', 'start_away',
  'end_away', 'notes_list', 'notes_get', 'notes_search', 'brain_dump_list', 'brain_dump_add', 'block_rules',
  'apply_action'];
const CLAUDE_TOOLS = ['get_status', 'get_context_thread', 'add_task', 'set_reminder', 'start_cowork', 'start_away',
  'end_away', 'notes_list', 'notes_get', 'notes_search', 'brain_dump_list', 'brain_dump_add', 'block_rules',
  'get_planning_brief', 'get_days', 'propose_plan', 'get_proposal', 'apply_action'];
const READ_TOOLS = ['get_status', 'get_context_thread'];

try {
  // initialize, through connect.
  const full = await connect(info.full);
  check(full.getServerVersion()?.name === 'orvane', 'initialize: server name');
  check(typeof full.getServerVersion()?.version === 'string', 'initialize: server version');
  check(full.getServerCapabilities()?.tools !== undefined, 'initialize: tools capability');
  check((full.getInstructions() ?? '').includes('get_planning_brief'), 'initialize: instructions');

  const names = async (client) => (await client.listTools()).tools.map((t) => t.name);
  check(JSON.stringify(await names(full)) === JSON.stringify(AGENT_TOOLS), 'tools/list: full access');
  const claude = await connect(info.claude);
  check(JSON.stringify(await names(claude)) === JSON.stringify(CLAUDE_TOOLS), 'tools/list: Claude Desktop');
  const reader = await connect(info.read);
  check(JSON.stringify(await names(reader)) === JSON.stringify(READ_TOOLS), 'tools/list: read only');

  // A tool call showing the seeded mission.
  const status = await reader.callTool({ name: 'get_status', arguments: {} });
  check(status.isError === false, 'get_status: not an error');
  const record = JSON.parse(status.content[0].text);
  check(record.mission?.goal === 'Ship the quarterly draft', 'get_status: the seeded mission');
  check(record.mission?.tasks?.[0]?.title === 'Outline the draft', 'get_status: its task');

  // A scope refusal is a JSON-RPC error -32003.
  try {
    await reader.callTool({ name: 'add_task', arguments: { title: 'x' } });
    check(false, 'add_task for a reader: refused');
  } catch (e) {
    check(e instanceof McpError && e.code === -32003, 'add_task for a reader: -32003, got ' + e);
    check(String(e.message).includes("needs the 'tasks' scope"), 'add_task for a reader: the sentence');
  }

  // A bad token is refused.
  try {
    await connect('not-a-token-of-this-machine');
    check(false, 'a bad token: refused');
  } catch (e) {
    check(String(e).includes('401') || String(e).includes('missing/invalid token'), 'a bad token: 401, got ' + e);
  }
  await full.close();
  await claude.close();
  await reader.close();
} catch (e) {
  console.error('FAILED: ' + (e?.stack ?? e));
  failed = true;
} finally {
  host.stdin.end();
}
await new Promise((resolve) => host.once('exit', resolve));
process.exit(failed ? 1 : 0);
