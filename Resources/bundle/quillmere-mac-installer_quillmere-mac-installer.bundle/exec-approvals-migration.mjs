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
import { lstatSync, readFileSync, readdirSync, realpathSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const legacyNames = ["exec-approvals.json", "exec-approvals.json.doctor-importing"];
// The caller stops the script after 120 s; answering before that says why it stopped.
const ownLimitMs = 110_000;

const answer = { ok: false, version: null, stateDir: null };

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
    throw new Error(`No readable package.json in ${packageFolder}.`);
  }
  if (manifest?.name !== "openclaw" || typeof manifest.version !== "string")
    throw new Error(`${packageFolder} is not an OpenClaw package.`);
  return manifest.version;
}

// OpenClaw's build names its modules with a content hash; the importer is the module of that name
// family that exports both of its functions by name.
async function importer(packageFolder) {
  const dist = path.join(packageFolder, "dist");
  let names = [];
  try {
    names = readdirSync(dist).filter((name) => /^state-migrations\.exec-approvals-[\w-]+\.mjs$/.test(name)).sort();
  } catch {}
  for (const name of names) {
    const module = await import(pathToFileURL(path.join(dist, name)).href);
    if (typeof module.detectLegacyExecApprovals === "function" && typeof module.migrateLegacyExecApprovals === "function")
      return module;
  }
  throw new Error(`OpenClaw ${answer.version} has no importer for legacy execution approvals.`);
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
  const { detectLegacyExecApprovals, migrateLegacyExecApprovals } = await importer(packageFolder);

  // OpenClaw finds the approvals and its state database through its state folder variable.
  process.env.OPENCLAW_STATE_DIR = answer.stateDir;
  let changes = [];
  let warnings = [];
  if (remainingLegacyFiles().length > 0) {
    const detected = detectLegacyExecApprovals({ stateDir: answer.stateDir, doctorOnlyStateMigrations: true });
    const result = await migrateLegacyExecApprovals({ detected, stateDir: answer.stateDir, env: process.env });
    changes = Array.isArray(result?.changes) ? result.changes.map(String) : [];
    warnings = Array.isArray(result?.warnings) ? result.warnings.map(String) : [];
  }
  const remaining = remainingLegacyFiles();
  if (remaining.length > 0) {
    finish({ ok: false, error: "Legacy execution approvals remain in the state folder.", remaining, changes, warnings }, 1);
    return;
  }
  finish({ ok: true, changes, warnings }, 0);
}

setTimeout(() => fail(`The migration did not finish within ${ownLimitMs / 1000} seconds.`), ownLimitMs).unref();
main().catch((error) => fail(error instanceof Error ? error.message : String(error)));
