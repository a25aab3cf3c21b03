// Moves OpenClaw's legacy execution approvals out of the state folder and into OpenClaw's own state
// database, with the importer of the OpenClaw package that is about to perform the update, so that
// the permissions the user granted survive it.
//
//   node exec-approvals-migration.mjs <OpenClaw package folder> <state folder>
//
// The legacy files are "exec-approvals.json" and "exec-approvals.json.doctor-importing" (the claim
// an interrupted Doctor run leaves behind). The script prints one JSON object on one line:
//   {"ok":true,"version":"<the package's version>","stateDir":"<the state folder>",
//    "changes":[…],"warnings":[…]}
// and exits 0 once neither legacy file is left in the state folder. Otherwise "ok" is false, "error"
// says why, "remaining" names the legacy files still there, and the exit status is 1 (2 for a wrong
// command line). The importer keeps a file it cannot read (it never resets permissions), so such a
// file stays and the answer says so. It never prints the files' contents: they hold a socket token.
// So a legacy file that is not JSON is named with where it breaks, before the importer sees it,
// and never with a parser's words (which quote the text near the fault); an error the importer
// throws is named by its kind; and a warning of the importer that quotes a file is left out.
import { lstatSync, readFileSync, readdirSync, realpathSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const legacyNames = ["exec-approvals.json", "exec-approvals.json.doctor-importing"];
// The caller stops the script after 120 s; answering before that says why it stopped.
const ownLimitMs = 110_000;
// OpenClaw's importer takes a legacy file of at most 4 MiB.
const largestLegacyFile = 4 * 1024 * 1024;
// A text of the importer that holds this many characters in a row of one of the files' text
// values quotes the file. Shorter values are the policy's own words ("allowlist", "on-miss").
const quotedRun = 12;

const answer = { ok: false, version: null, stateDir: null };
// The text values of the legacy files read, each of at least `quotedRun` characters.
const legacyValues = [];

// What this script says of itself, safe to print as it is; anything else thrown is named by its kind.
class Refusal extends Error {}

function finish(fields, status) {
  Object.assign(answer, fields);
  // The importer may leave database handles or timers behind: the process ends once the answer is out.
  process.stdout.write(`${JSON.stringify(answer)}\n`, () => process.exit(status));
}

function fail(error, status = 1) {
  finish({ ok: false, error, remaining: remainingLegacyFiles() }, status);
}

function existsHere(file) {
  try {
    lstatSync(file); // a link pointing nowhere still counts
    return true;
  } catch {
    return false;
  }
}

function remainingLegacyFiles() {
  if (!answer.stateDir) return [];
  return legacyNames.filter((name) => existsHere(path.join(answer.stateDir, name)));
}

function packageVersion(packageFolder) {
  let manifest;
  try {
    manifest = JSON.parse(readFileSync(path.join(packageFolder, "package.json"), "utf8"));
  } catch {
    throw new Refusal(`No readable package.json in ${packageFolder}.`);
  }
  if (manifest?.name !== "openclaw" || typeof manifest.version !== "string")
    throw new Refusal(`${packageFolder} is not an OpenClaw package.`);
  return manifest.version;
}

// Where a JSON parser stopped, from the numbers of its message alone: " (line 3, column 7)".
function breakPoint(text, error) {
  const message = String(error?.message ?? "");
  const lineAndColumn = /\(line (\d+) column (\d+)\)/.exec(message);
  if (lineAndColumn) return ` (line ${lineAndColumn[1]}, column ${lineAndColumn[2]})`;
  const position = /at position (\d+)/.exec(message);
  if (position) {
    const before = text.slice(0, Number(position[1]));
    const line = before.split("\n").length;
    return ` (line ${line}, column ${before.length - before.lastIndexOf("\n")})`;
  }
  return /end of JSON input/.test(message) ? " (it ends before its JSON does)" : "";
}

function collectValues(value) {
  if (typeof value === "string") {
    if (value.length >= quotedRun) legacyValues.push(value);
  } else if (value && typeof value === "object") {
    for (const item of Object.values(value)) collectValues(item);
  }
}

// Reads each legacy regular file there (links and folders are the importer's to refuse) and
// keeps its text values; says, in its own words, why one cannot be read as JSON.
function checkLegacyFiles() {
  for (const name of legacyNames) {
    const file = path.join(answer.stateDir, name);
    let status;
    try {
      status = lstatSync(file);
    } catch {
      continue;
    }
    if (!status.isFile()) continue;
    if (status.size > largestLegacyFile)
      throw new Refusal(`The approvals file ${file} is larger than 4 MiB, more than OpenClaw takes; it was left as it is.`);
    let bytes;
    try {
      bytes = readFileSync(file);
    } catch (error) {
      throw new Refusal(`The approvals file ${file} could not be read (${plainCode(error) ?? "unreadable"}); it was left as it is.`);
    }
    let text;
    try {
      text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch {
      throw new Refusal(`The approvals file ${file} is not UTF-8 text; it was left as it is.`);
    }
    let parsed;
    try {
      parsed = JSON.parse(text);
    } catch (error) {
      throw new Refusal(`The approvals file ${file} is not valid JSON${breakPoint(text, error)}; it was left as it is.`);
    }
    collectValues(parsed);
  }
}

// A system or library error code ("EACCES", "SQLITE_BUSY"), which names a kind and quotes nothing.
function plainCode(error) {
  return typeof error?.code === "string" && /^[A-Z][A-Z0-9_]{1,40}$/.test(error.code) ? error.code : undefined;
}

// Whether a text holds a piece of one of the files' text values. The state folder's path and the
// files' names, which the importer's texts name and a value may share, are left out first.
function quotesLegacyFile(text) {
  let plain = text.split(answer.stateDir).join("");
  for (const name of [...legacyNames].sort((a, b) => b.length - a.length)) plain = plain.split(name).join("");
  return legacyValues.some((value) => {
    for (let start = 0; start + quotedRun <= value.length; ++start)
      if (plain.includes(value.slice(start, start + quotedRun))) return true;
    return false;
  });
}

// The importer's texts, each as it is unless it quotes a file.
function withoutQuotes(texts) {
  return texts.map((text) =>
    quotesLegacyFile(text)
      ? `A message of OpenClaw's importer about the approvals in ${answer.stateDir} was left out: it quoted them.`
      : text,
  );
}

// An error the importer threw, by its kind and the files it was given, never by its message.
function importerFailure(error) {
  const kind = [error instanceof Error ? error.name : typeof error, plainCode(error)].filter(Boolean).join(" ");
  const files = remainingLegacyFiles().map((name) => path.join(answer.stateDir, name));
  return `OpenClaw ${answer.version}'s importer stopped with ${kind} on ${files.join(" and ") || "the legacy approvals"}.`;
}

// The importer's two functions, known by what they are rather than by the names a module exports
// them under: OpenClaw's build names its modules with a content hash, and a release may export the
// functions under one-letter names beside other migrations' functions (2026.8.1 exports them as "t"
// and "n" from its one .js module). A function keeps the name it was declared with whatever it is
// exported as; where a build shortened that too, the detection is the one that only looks and names
// the legacy approvals file of the state folder it is given, and the migration is the asynchronous
// one that labels its lock for legacy exec approvals.
function sourceOf(fn) {
  try {
    return Function.prototype.toString.call(fn);
  } catch {
    return "";
  }
}

const isAsync = (fn) => fn.constructor?.name === "AsyncFunction";

function detectsApprovals(fn) {
  if (isAsync(fn) || fn.length !== 1) return false;
  const source = sourceOf(fn);
  if (!source.includes("doctorOnlyStateMigrations") || !source.includes("hasLegacy")) return false;
  try {
    const found = fn({ stateDir: answer.stateDir, doctorOnlyStateMigrations: true });
    return typeof found?.sourcePath === "string" && typeof found.hasLegacy === "boolean" &&
      found.sourcePath === path.join(answer.stateDir, legacyNames[0]);
  } catch {
    return false;
  }
}

const migratesApprovals = (fn) => isAsync(fn) && fn.length === 1 && sourceOf(fn).includes("legacy exec approvals");

function importerIn(module) {
  const functions = Object.values(module).filter((value) => typeof value === "function");
  const declared = (name) => functions.find((fn) => fn.name === name);
  const detect = declared("detectLegacyExecApprovals") ?? functions.find(detectsApprovals);
  const migrate = declared("migrateLegacyExecApprovals") ?? functions.find(migratesApprovals);
  return detect && migrate ? { detect, migrate } : undefined;
}

async function importer(packageFolder) {
  const dist = path.join(packageFolder, "dist");
  let names = [];
  try {
    names = readdirSync(dist).filter((name) => /^state-migrations\.exec-approvals-[\w-]+\.m?js$/.test(name)).sort();
  } catch {}
  for (const name of names) {
    const found = importerIn(await import(pathToFileURL(path.join(dist, name)).href));
    if (found) return found;
  }
  throw new Refusal(`OpenClaw ${answer.version} has no importer for legacy execution approvals.`);
}

async function main() {
  const args = process.argv.slice(2);
  if (args.length !== 2 || args.some((arg) => arg === "")) {
    fail("Usage: node exec-approvals-migration.mjs <OpenClaw package folder> <state folder>", 2);
    return;
  }
  const packageFolder = path.resolve(args[0]);
  try {
    answer.stateDir = realpathSync(path.resolve(args[1]));
  } catch {
    answer.stateDir = path.resolve(args[1]);
    fail(`The state folder ${answer.stateDir} does not exist.`);
    return;
  }
  answer.version = packageVersion(packageFolder);
  checkLegacyFiles();
  // OpenClaw finds the approvals and its state database through its state folder variable.
  process.env.OPENCLAW_STATE_DIR = answer.stateDir;
  const { detect, migrate } = await importer(packageFolder);

  let changes = [];
  let warnings = [];
  if (remainingLegacyFiles().length > 0) {
    const detected = detect({ stateDir: answer.stateDir, doctorOnlyStateMigrations: true });
    const result = await migrate({ detected, stateDir: answer.stateDir, env: process.env });
    changes = withoutQuotes(Array.isArray(result?.changes) ? result.changes.map(String) : []);
    warnings = withoutQuotes(Array.isArray(result?.warnings) ? result.warnings.map(String) : []);
  }
  const remaining = remainingLegacyFiles();
  if (remaining.length > 0) {
    finish({ ok: false, error: "Legacy execution approvals remain in the state folder.", remaining, changes, warnings }, 1);
    return;
  }
  finish({ ok: true, changes, warnings }, 0);
}

setTimeout(() => fail(`The migration did not finish within ${ownLimitMs / 1000} seconds.`), ownLimitMs).unref();
main().catch((error) => fail(error instanceof Refusal ? error.message : importerFailure(error)));
