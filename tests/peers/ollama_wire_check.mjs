// Runs the npm Ollama client against our fake Ollama server, to show that
// the fake answers the shapes a real client reads.  The test program that
// starts the fake checks what arrived.
//   node ollama_wire_check.mjs BASE_URL
import { Ollama } from 'ollama';

const [host] = process.argv.slice(2);
const client = new Ollama({ host });

function check(cond, what) {
  if (!cond) {
    console.error('FAILED: ' + what);
    process.exit(1);
  }
}

// 1. The tags list.
const listed = await client.list();
check(Array.isArray(listed.models) && listed.models.length === 1, 'list: one model');
check(listed.models[0].name === 'llama3.2:3b', 'list: name');
check(listed.models[0].details.family === 'llama', 'list: details');

// 2. A chat with a picture on the user message.
const answer = await client.chat({
  model: 'llama3.2:3b',
  messages: [
    { role: 'system', content: 'Be brief.' },
    { role: 'user', content: 'What is on screen?', images: ['aGVsbG8='] },
  ],
  stream: false,
  options: { num_predict: 500, temperature: 0.6 },
});
check(answer.message.role === 'assistant', 'chat: role');
check(answer.message.content === 'ok', 'chat: content');
check(answer.done === true, 'chat: done');
console.log('ollama client: list and chat read');
