// Quillmere's goal controller: reads one JSON request per line on standard input and answers each
// with one JSON line on standard output, after a ready line. It changes OpenClaw's own session
// goals through the running gateway, with `openclaw gateway call <method> --params <json> --json`.
// Requests are handled one at a time, in the order they arrive. While one is handled, a "working"
// line with its id follows every few seconds: each `openclaw` it runs is a Node process that a busy
// machine may take long to start, and the application counts its limit only while nothing is said.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

const statuses = new Set(["active", "paused", "blocked", "complete", "usage_limited", "budget_limited"]);
const updates = new Set(["edit", "pause", "resume", "complete", "block"]);

function write(object) {
  process.stdout.write(JSON.stringify(object) + "\n");
}

const workingEveryMs = 5000;
// The tool's own limit for a call counts once it has loaded; this one bounds a call that never
// gets that far, so that "working" lines cannot go on for ever.
const callLimitMs = 10 * 60 * 1000;

// OpenClaw starts a second Node, with this flag, to run most of its commands when its own Node
// was started without it: given here, where this Node allows it, each call is one Node start.
const quietFlag = "--disable-warning=ExperimentalWarning";
const callEnvironment = (() => {
  const options = process.env.NODE_OPTIONS ?? "";
  if (!process.allowedNodeEnvironmentFlags.has("--disable-warning") || options.includes(quietFlag)) return process.env;
  return { ...process.env, NODE_OPTIONS: options ? `${options} ${quietFlag}` : quietFlag };
})();

function callGateway(method, params) {
  return new Promise((resolve) => {
    const child = spawn("openclaw", ["gateway", "call", method, "--params", JSON.stringify(params), "--json"], {
      env: callEnvironment,
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    let errors = "";
    let outlived = false;
    const limit = setTimeout(() => {
      outlived = true;
      child.kill("SIGKILL");
    }, callLimitMs);
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (errors += chunk));
    child.on("error", (error) => {
      clearTimeout(limit);
      resolve({ ok: false, message: `Could not run openclaw: ${error.message}` });
    });
    child.on("close", (code) => {
      clearTimeout(limit);
      if (outlived) {
        resolve({ ok: false, message: `OpenClaw did not answer ${method} within ${callLimitMs / 60000} minutes.` });
        return;
      }
      let value;
      try {
        value = JSON.parse(output);
      } catch {
        value = undefined;
      }
      if (code === 0 && value !== undefined) resolve({ ok: true, value });
      else resolve({ ok: false, message: plainFailure(value, errors || output, method) });
    });
  });
}

function plainFailure(value, text, method) {
  const message = value?.error?.message ?? value?.message;
  if (typeof message === "string" && message.trim()) return message.trim();
  const line = text.split("\n").map((each) => each.trim()).find((each) => each.length > 0);
  return line ? line.slice(0, 500) : `OpenClaw could not complete ${method}.`;
}

// The first object below `value` that has the shape of a session goal.
function findGoal(value, depth = 0) {
  if (!value || typeof value !== "object" || depth > 5) return undefined;
  if (typeof value.id === "string" && typeof value.objective === "string" && statuses.has(value.status)) return value;
  for (const key of ["goal", "result", "session", "entry", "row", "payload"]) {
    const found = findGoal(value[key], depth + 1);
    if (found) return found;
  }
  return undefined;
}

function snapshot(goal) {
  const whole = (number) => (Number.isFinite(number) ? Math.trunc(number) : 0);
  const record = {
    id: goal.id,
    objective: goal.objective,
    status: goal.status,
    createdAt: whole(goal.createdAt),
    updatedAt: whole(goal.updatedAt),
    tokensUsed: whole(goal.tokensUsed),
    continuationTurns: whole(goal.continuationTurns),
  };
  if (Number.isFinite(goal.tokenBudget)) record.tokenBudget = Math.trunc(goal.tokenBudget);
  if (typeof goal.lastStatusNote === "string") record.lastStatusNote = goal.lastStatusNote;
  return record;
}

// The session's goal, none when the session has none (or does not exist yet). A read that failed,
// such as a gateway that is down for a moment, is a failure: it says nothing about the goal, and
// answering it as "no goal" would tell the application that its goal was cleared.
async function readGoal(sessionKey) {
  const read = await callGateway("sessions.describe", { key: sessionKey });
  if (!read.ok) return { ok: false, message: `Could not read the Goal state from OpenClaw: ${read.message}` };
  return { ok: true, goal: findGoal(read.value) };
}

async function handle(request) {
  const { action, sessionKey, operationId, issuedAtMs } = request;
  if (action === "status") {
    const read = await readGoal(sessionKey);
    if (!read.ok) return read;
    return read.goal
      ? { ok: true, goal: snapshot(read.goal) }
      : { ok: true, message: "This discussion has no OpenClaw Goal yet." };
  }
  if (action === "start") {
    if (typeof request.objective !== "string" || !request.objective.trim())
      return { ok: false, message: "A Goal needs an objective." };
    const started = await callGateway("chat.send", {
      sessionKey,
      message: request.objective,
      intent: { kind: "session-goal-start", version: 1, issuedAtMs },
      idempotencyKey: operationId,
    });
    if (!started.ok) return started;
    const goal = findGoal(started.value) ?? (await readGoal(sessionKey)).goal;
    // The gateway's goal start takes no budget: say so rather than drop it unseen.
    const message = Number.isFinite(request.tokenBudget)
      ? "Goal started. This OpenClaw version keeps no token budget for Goals."
      : "Goal started.";
    return goal ? { ok: true, goal: snapshot(goal), message } : { ok: true, message };
  }
  if (!updates.has(action) && action !== "clear") return { ok: false, message: `Unknown Goal action "${action}".` };

  let goalId = request.goalId;
  if (!goalId) {
    const read = await readGoal(sessionKey);
    if (!read.ok) return read;
    goalId = read.goal?.id;
  }
  if (!goalId) return { ok: false, message: "This discussion has no OpenClaw Goal to change." };
  const params = { sessionKey, goalId, operationId, issuedAtMs };
  if (action === "clear") {
    const cleared = await callGateway("sessions.goal.clear", params);
    return cleared.ok ? { ok: true, message: "Goal cleared." } : cleared;
  }
  params.action = action;
  if (action === "edit") params.objective = request.objective;
  else if (typeof request.note === "string" && request.note.length > 0) params.note = request.note;
  const updated = await callGateway("sessions.goal.update", params);
  if (!updated.ok) return updated;
  const goal = findGoal(updated.value) ?? (await readGoal(sessionKey)).goal;
  const replayed = updated.value?.replayed === true || updated.value?.result?.replayed === true;
  const message = replayed ? "Goal already updated." : "Goal updated.";
  return goal ? { ok: true, goal: snapshot(goal), message } : { ok: true, message };
}

let queue = Promise.resolve();
const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
lines.on("line", (line) => {
  if (!line.trim()) return;
  queue = queue.then(async () => {
    let request;
    try {
      request = JSON.parse(line);
    } catch {
      return;
    }
    const id = typeof request?.id === "string" ? request.id : undefined;
    let reply;
    write({ type: "working", id, ok: true });
    const working = setInterval(() => write({ type: "working", id, ok: true }), workingEveryMs);
    try {
      reply = await handle(request);
    } catch (error) {
      reply = { ok: false, message: `The Goal controller failed: ${error?.message ?? error}` };
    } finally {
      clearInterval(working);
    }
    write({ type: "response", id, ...reply });
  });
});
lines.on("close", () => queue.then(() => process.exit(0)));
write({ type: "ready", ok: true });
