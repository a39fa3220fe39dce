// The official MCP SDK's client as the throwaway developer client: connects
// to the running server with the bearer token and the pinned origin the
// developer page printed, and prints the names of the tools it is given as
// one JSON line.
//   node dev_client_tools.mjs URL TOKEN ORIGIN
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const [url, token, origin] = process.argv.slice(2);
const transport = new StreamableHTTPClientTransport(new URL(url), {
  requestInit: { headers: { Authorization: `Bearer ${token}`, Origin: origin } },
});
const client = new Client({ name: 'orvane-dev-client', version: '1.0.0' });
try {
  await client.connect(transport);
  const tools = (await client.listTools()).tools.map((t) => t.name);
  console.log(JSON.stringify(tools));
  await client.close();
} catch (e) {
  console.error('FAILED: ' + (e?.message ?? e));
  process.exit(1);
}
