// Runs the official Messages SDK against our fake Messages server, to show
// that the fake speaks the real wire format.  The test program that starts
// the fake scripts its answers in this order.
//   node messages_wire_check.mjs BASE_URL KEY
import Anthropic from '@anthropic-ai/sdk';

const [baseURL, apiKey] = process.argv.slice(2);
const client = new Anthropic({ baseURL, apiKey, maxRetries: 1, timeout: 20000 });
const ask = { model: 'claude-haiku-5-5', max_tokens: 16, messages: [{ role: 'user', content: 'hi' }] };

function check(cond, what) {
  if (!cond) {
    console.error('FAILED: ' + what);
    process.exit(1);
  }
}

// 1. A plain answer.
const created = await client.messages.create(ask);
check(created.content[0].type === 'text' && created.content[0].text === 'ok', 'create: text');
check(created.usage.input_tokens === 10 && created.usage.output_tokens === 2, 'create: usage');

// 2. A streamed answer with cache usage, put together by the SDK.
let streamedText = '';
const stream = client.messages.stream({ ...ask, model: 'claude-sonnet-5-5' });
stream.on('text', (t) => { streamedText += t; });
const final = await stream.finalMessage();
check(streamedText === 'Streamed for the SDK.', 'stream: text events');
check(final.content[0].text === 'Streamed for the SDK.', 'stream: final text');
check(final.stop_reason === 'end_turn', 'stream: stop reason');
check(final.usage.input_tokens === 1000 && final.usage.output_tokens === 500, 'stream: token usage');
check(final.usage.cache_read_input_tokens === 2000 && final.usage.cache_creation_input_tokens === 100,
      'stream: cache usage');

// 3. A refused request.
try {
  await client.messages.create(ask);
  check(false, '400: no error');
} catch (e) {
  check(e instanceof Anthropic.BadRequestError, '400: error class ' + (e && e.constructor && e.constructor.name));
  check(e.status === 400 && e.error?.error?.type === 'invalid_request_error', '400: error body');
}

// 4. Overloaded, then answered on the retry.
const retried = await client.messages.create(ask);
check(retried.content[0].text === 'ok', '529: answered on the retry');

console.log('wire check passed');
