// A plan reviewed by the person in the real window: the program
// (tests/app/planning_entry.cpp) runs on a private X display, the official
// MCP SDK's client reads the brief of a fresh home, sends a three-day plan
// that waits, and xdotool presses Review on the plan's capsule and then
// Confirm on its card on the Calendar.  get_proposal then says it was
// confirmed and get_days shows tomorrow's mission.
//   node planning_review_e2e.mjs PROGRAM
import { execFileSync, spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const [program] = process.argv.slice(2);
const app = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = createInterface({ input: app.stdout });
const waiting = [];
lines.on('line', (line) => {
  for (const w of [...waiting]) {
    if (line.startsWith(w.prefix)) {
      waiting.splice(waiting.indexOf(w), 1);
      w.resolve(line.slice(w.prefix.length));
    }
  }
});
function next(prefix, ms = 30000) {
  return new Promise((resolve, reject) => {
    waiting.push({ prefix, resolve });
    setTimeout(() => reject(new Error('no line starting ' + prefix)), ms);
  });
}
const first = await new Promise((resolve, reject) => {
  lines.once('line', resolve);
  app.once('exit', (code) => reject(new Error('program ended early: ' + code)));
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
  const deadline = Date.now() + 90000;
  for (;;) {
    try {
      const transport = new StreamableHTTPClientTransport(url, {
        requestInit: { headers: { Authorization: `Bearer ${token}` } },
      });
      const client = new Client({ name: 'orvane-review-e2e', version: '1.0.0' });
      await client.connect(transport);
      return client;
    } catch (e) {
      if (Date.now() > deadline) throw e;
      await new Promise((r) => setTimeout(r, 500));
    }
  }
}
async function call(client, name, args) {
  const r = await client.callTool({ name, arguments: args });
  return { text: r.content?.[0]?.text ?? '', isError: r.isError === true };
}
async function command(line, prefix = 'where: ') {
  const answer = next(prefix);
  app.stdin.write(line + '\n');
  return JSON.parse(await answer);
}
// Waits for the button to be on screen, then presses it as a person would.
async function press(what) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const at = await command('where ' + what);
    if (at) {
      console.log(`pressing ${what} at ${at[0]},${at[1]}`);
      execFileSync('xdotool', ['mousemove', String(at[0]), String(at[1])]);
      await new Promise((r) => setTimeout(r, 300));
      execFileSync('xdotool', ['click', '1']);
      return true;
    }
    if (Date.now() > deadline) return false;
    await new Promise((r) => setTimeout(r, 300));
  }
}

function iso(d) {
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}
const now = new Date();
const day = (n) => iso(new Date(now.getFullYear(), now.getMonth(), now.getDate() + n));
const [d1, d2, d3] = [day(1), day(2), day(3)];
const plan = [
  { kind: 'set_mission', date: d1, mission: 'Get the launch post drafted',
    why: 'So there is time to get feedback before launch day' },
  { kind: 'add_task', date: d1, title: 'Outline the post' },
  { kind: 'add_task', date: d1, title: 'Write the first draft' },
  { kind: 'add_task', date: d1, title: 'Pick three screenshots' },
  { kind: 'add_reminder', at: `${d1}T09:00`, text: 'Start with the outline, before email' },
  { kind: 'set_blocks', date: d1, blocks: [
    { label: 'Write the first draft', minutes: 90 }, { label: 'Break', minutes: 15 },
    { label: 'Pick screenshots', minutes: 30 }] },
  { kind: 'set_mission', date: d2, mission: 'Get feedback on the draft' },
  { kind: 'add_task', date: d2, title: 'Send the draft to two people' },
  { kind: 'add_task', date: d2, title: 'Fold in their notes' },
  { kind: 'add_alarm', at: `${d2}T08:00`, label: 'Feedback day' },
  { kind: 'set_mission', date: d3, mission: 'A lighter day: tidy up' },
  { kind: 'add_task', date: d3, title: 'Reply to email' },
  { kind: 'add_task', date: d3, title: 'Clear the brain dump' },
];
const FRESH_MISSING = [
  'They have not told me what they are focused on right now.',
  "I do not know their working hours or days. The hours on file are Orvane's defaults (9:00 to 21:00, every day), not something they told me.",
  'They have not said how many focused hours a day is realistic for them. Assume about four, and say so.',
  'I do not know whether starting or stopping is the harder part of their day.',
  'They have not said when in the day they usually drift.',
  'They have not named the apps or sites that pull them off track.',
  'They have no goals written down, so there is nothing to work back from.',
  'I have nothing from the last 14 days to go on.',
  'I have not seen enough days to know their rhythm yet, so there are no best focus hours to plan around.',
];

try {
  const a = await connect(info.a);
  const brief = await call(a, 'get_planning_brief', {});
  check(!brief.isError, 'the brief answers: ' + brief.text);
  const missing = JSON.parse(brief.text).missing;
  check(JSON.stringify(missing) === JSON.stringify(FRESH_MISSING), 'a fresh home misses: ' + JSON.stringify(missing));

  const sent = await call(a, 'propose_plan', { changes: plan, note: 'Zebra: the third day is a light one.' });
  const answer = JSON.parse(sent.text);
  check(!sent.isError && answer.status === 'waiting', 'the plan waits: ' + sent.text);

  const pressed = await press('review');
  check(pressed, "the capsule's Review was never on screen: " + JSON.stringify(await command('state', 'state: ')));
  const confirmed = await press('confirm');
  check(confirmed, "the card's Confirm was never on screen: " + JSON.stringify(await command('state', 'state: ')));

  const deadline = Date.now() + 20000;
  let described;
  do {
    described = JSON.parse((await call(a, 'get_proposal', { id: answer.id })).text);
    if (described.status === 'applied') break;
    await new Promise((r) => setTimeout(r, 300));
  } while (Date.now() < deadline);
  check(described.status === 'applied' && described.said === 'It is on their days. They confirmed it.',
    'get_proposal after Confirm: ' + JSON.stringify(described));
  const days = JSON.parse((await call(a, 'get_days', { start: d1 })).text).days;
  check(days[0].mission === 'Get the launch post drafted', 'tomorrow has the mission: ' + JSON.stringify(days[0]));
  await a.close();
} catch (e) {
  console.error('FAILED: ' + (e?.stack ?? e));
  failed = true;
}
app.stdin.end();
const code = await new Promise((resolve) => {
  const timer = setTimeout(() => { app.kill('SIGTERM'); }, 20000);
  app.once('exit', (c) => { clearTimeout(timer); resolve(c); });
});
check(code === 0, 'the program ended cleanly: ' + code);
if (failed) process.exit(1);
console.log('planning review e2e: passed');
