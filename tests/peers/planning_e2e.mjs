// The road of one plan from a connected app, through the whole program
// (tests/app/planning_entry.cpp) and the official MCP SDK's client: A's plan
// waits, the person confirms it (on the program's GUI thread, through its
// standard input), it shows on the days and on the Today page, Undo takes
// it back; B's plan goes in at once and A cannot read it; a plan for
// yesterday is refused.
//   node planning_e2e.mjs PROGRAM
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const [program] = process.argv.slice(2);
const app = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = createInterface({ input: app.stdout });
const waiting = [];
const seen = [];
lines.on('line', (line) => {
  seen.push(line);
  for (const w of [...waiting]) {
    if (line.startsWith(w.prefix)) {
      waiting.splice(waiting.indexOf(w), 1);
      w.resolve(line.slice(w.prefix.length));
    }
  }
});
function next(prefix, ms = 30000) {
  return new Promise((resolve, reject) => {
    const w = { prefix, resolve };
    waiting.push(w);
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
      const client = new Client({ name: 'orvane-planning-e2e', version: '1.0.0' });
      await client.connect(transport);
      return client;
    } catch (e) {
      if (Date.now() > deadline) throw e;
      await new Promise((r) => setTimeout(r, 500));
    }
  }
}

function iso(d) {
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}
const now = new Date();
const today = iso(now);
const tomorrow = iso(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1));
const yesterday = iso(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));

const SAMPLE_LINE = 'Tomorrow: the mission becomes \u201cGet the launch post drafted\u201d, three tasks, a reminder at 9:00, ' +
  'three time blocks, 2 h 15 min';
const samplePlan = [
  { kind: 'set_mission', date: tomorrow, mission: 'Get the launch post drafted',
    why: 'The launch is on Friday and the post has to be read by two people first.' },
  { kind: 'add_task', date: tomorrow, title: 'Outline the launch post' },
  { kind: 'add_task', date: tomorrow, title: 'Write the first draft' },
  { kind: 'add_task', date: tomorrow, title: 'Send the draft for a read' },
  { kind: 'add_reminder', at: `${tomorrow}T09:00`, text: 'Open the launch post draft' },
  { kind: 'set_blocks', date: tomorrow, blocks: [
    { label: 'Outline', minutes: 30 }, { label: 'Draft', minutes: 75 }, { label: 'Polish', minutes: 30 }] },
];
const TODAY_TASK = 'Water the plants \u2618';

async function call(client, name, args) {
  const r = await client.callTool({ name, arguments: args });
  return { text: r.content?.[0]?.text ?? '', isError: r.isError === true };
}
async function days(client) {
  const r = await call(client, 'get_days', { start: today, end: tomorrow });
  check(!r.isError, 'get_days answers: ' + r.text);
  const parsed = JSON.parse(r.text).days;
  // Focused minutes may move while the program runs.
  for (const d of parsed) delete d.focused_minutes;
  return parsed;
}
async function command(line, prefix = 'done: ') {
  const answer = next(prefix);
  app.stdin.write(line + '\n');
  return JSON.parse(await answer);
}

try {
  const a = await connect(info.a);
  const b = await connect(info.b);
  const before = await days(a);

  // A's plan waits for the person.
  const proposed = await call(a, 'propose_plan', {
    changes: [{ kind: 'add_task', date: today, title: TODAY_TASK }, ...samplePlan],
    note: 'Zebra: a lighter day after the launch push.',
  });
  check(!proposed.isError, 'propose_plan is not an error: ' + proposed.text);
  const answer = JSON.parse(proposed.text);
  check(answer.status === 'waiting', 'the plan waits: ' + answer.status);
  check(answer.summary.split('\n')[1] === SAMPLE_LINE, 'the second summary line: ' + answer.summary);
  check(JSON.stringify(await days(a)) === JSON.stringify(before), 'the days are unchanged while it waits');

  // The person confirms it.
  const confirmed = await command('confirm ' + answer.id);
  check(confirmed.status === 'applied', 'confirm writes it: ' + JSON.stringify(confirmed));
  const described = JSON.parse((await call(a, 'get_proposal', { id: answer.id })).text);
  check(described.said === 'It is on their days. They confirmed it.', 'get_proposal after confirm: ' + described.said);
  const after = await days(a);
  check(after[1].mission === 'Get the launch post drafted', 'tomorrow has the mission');
  check(after[1].tasks.length === 3, 'tomorrow has three tasks');
  check(after[1].time_blocks.length === 3, 'tomorrow has three time blocks');
  check(after[1].at_set_times.some((i) => i.kind === 'reminder' && i.time === '9:00'), 'tomorrow has the reminder');
  check(after[0].tasks.some((t) => t.title === TODAY_TASK), 'today has the task');
  const titles = await command('today', 'today: ');
  check(titles.includes(TODAY_TASK), 'the Today page lists the task: ' + JSON.stringify(titles));

  // Undo takes it back.
  const undone = await command('undo ' + answer.id);
  check(undone.status === 'undone' && undone.undone === 7, 'undo: ' + JSON.stringify(undone));
  check(JSON.stringify(await days(a)) === JSON.stringify(before), 'the days are as before');
  const gone = JSON.parse((await call(a, 'get_proposal', { id: answer.id })).text);
  check(gone.said === 'It was put in, then the person undid it.', 'get_proposal after undo: ' + gone.said);
  check(!(await command('today', 'today: ')).includes(TODAY_TASK), 'the Today page no longer lists the task');

  // B may plan without asking: applied at once, and only B hears about it.
  const bPlan = await call(b, 'propose_plan', { changes: [{ kind: 'add_task', date: tomorrow, title: 'Zebra from B' }] });
  const bAnswer = JSON.parse(bPlan.text);
  check(!bPlan.isError && bAnswer.status === 'applied', 'B is applied at once: ' + bPlan.text);
  const other = await call(a, 'get_proposal', { id: bAnswer.id });
  check(other.isError, "A cannot read B's plan");
  check(other.text === 'No plan with that id. A plan is kept for two days, and ids come from propose_plan.',
    "A gets the not-found sentence: " + other.text);
  check(!(await call(b, 'get_proposal', { id: bAnswer.id })).isError, 'B reads its own plan');

  // A plan for yesterday is refused whole.
  const old = await call(a, 'propose_plan', { changes: [{ kind: 'add_task', date: yesterday, title: 'Zebra late' }] });
  check(old.isError, 'a plan for yesterday is an error');
  const oldAnswer = JSON.parse(old.text);
  check(oldAnswer.status === 'refused' && oldAnswer.problems[0].startsWith('Change 1: '), 'refused: ' + old.text);

  const brief = await call(a, 'get_planning_brief', {});
  check(!brief.isError, 'the brief answers: ' + brief.text);
  const missing = JSON.parse(brief.text).missing;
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
  check(JSON.stringify(missing) === JSON.stringify(FRESH_MISSING), 'a fresh home misses: ' + JSON.stringify(missing));
  await a.close();
  await b.close();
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
console.log('planning e2e: passed');
