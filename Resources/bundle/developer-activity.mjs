// Prints the transcript events of one OpenClaw agent session as they are written, one JSON line
// each, for Quillmere's developer workspace to show the agent's tool steps live.
//
//   node developer-activity.mjs <agent id> <session id> <start time in ms since 1970>
//
// OpenClaw keeps each agent's transcripts in <state>/agents/<agent>/agent/openclaw-agent.sqlite,
// table transcript_events (session_id, seq, created_at in ms, event_json or a zstd-compressed
// event_zstd). The database is only ever opened read-only and read in short queries, so OpenClaw
// can always write; until it exists the script waits for it. It runs until it is terminated (after
// one last read) or its output is closed. What it writes to standard error is not shown to anyone.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const pollMilliseconds = 250;

const [agentID, sessionID, startArgument] = process.argv.slice(2);
if (!agentID || !sessionID) {
  process.stderr.write('usage: developer-activity.mjs <agent id> <session id> <start ms>\n');
  process.exit(64);
}
const startedAt = Number.parseInt(startArgument ?? '0', 10) || 0;

function stateDirectory() {
  const configured = process.env.OPENCLAW_STATE_DIR?.trim();
  if (configured) return configured.startsWith('~/') ? path.join(os.homedir(), configured.slice(2)) : configured;
  const profile = process.env.OPENCLAW_PROFILE?.trim();
  const folder = profile && profile !== 'default' ? `.openclaw-${profile}` : '.openclaw';
  return path.join(os.homedir(), folder);
}

const databasePath = path.join(stateDirectory(), 'agents', agentID, 'agent', 'openclaw-agent.sqlite');

// The output closing (the reader went away) ends the script quietly.
process.stdout.on('error', () => process.exit(0));
// A stop comes when the request has ended: one last read first, so that a step whose result was
// written just before the reply still arrives, and out once it is written.
function finish() {
  try {
    poll();
  } catch {
    // Nothing more can be read: end all the same.
  }
  process.stdout.write('', () => process.exit(0));
}
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, finish);

let DatabaseSync;
try {
  ({ DatabaseSync } = await import('node:sqlite'));
} catch (error) {
  process.stderr.write(`node:sqlite is not available: ${error.message}\n`);
  process.exit(69);
}

let database = null;
let query = null;
let lastSequence = -1;

function openDatabase() {
  if (!fs.existsSync(databasePath)) return false;
  try {
    database = new DatabaseSync(databasePath, { readOnly: true, timeout: 200 });
    query = database.prepare(
      'SELECT seq, event_json, event_zstd FROM transcript_events ' +
        'WHERE session_id = ? AND created_at >= ? AND seq > ? ORDER BY seq',
    );
    return true;
  } catch {
    // Not a database yet, or its table not made yet: try again on the next poll.
    database?.close();
    database = null;
    query = null;
    return false;
  }
}

function eventText(row) {
  if (typeof row.event_json === 'string' && row.event_json.length > 0) return row.event_json;
  if (row.event_zstd) return zlib.zstdDecompressSync(Buffer.from(row.event_zstd)).toString('utf8');
  return null;
}

function poll() {
  if (!query && !openDatabase()) return;
  let rows;
  try {
    rows = query.all(sessionID, startedAt, lastSequence);
  } catch (error) {
    // Busy for a moment, or replaced: read again on the next poll.
    if (!/busy|locked/i.test(String(error?.message))) {
      database?.close();
      database = null;
      query = null;
    }
    return;
  }
  let output = '';
  for (const row of rows) {
    lastSequence = Number(row.seq);
    try {
      const text = eventText(row);
      // One line per event, whatever white space the stored text holds.
      if (text !== null) output += JSON.stringify(JSON.parse(text)) + '\n';
    } catch {
      // An event that cannot be read is left out; the ones after it still come.
    }
  }
  if (output) process.stdout.write(output);
}

poll();
setInterval(poll, pollMilliseconds);
