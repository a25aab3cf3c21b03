// Quillmere's routed-chat decision bridge. It adds the gateway method "quillmere.router.classify",
// which asks the decision model stored at agents.entries.quillmere-router.decisionModel which kind
// of request a prompt is, and answers with a decision object:
//   {"status":"ok","route":…,"probabilities":{"economical":…,"reasoning":…,"coding":…},
//    "routerModel":…,"providerId":…,"rubricVersion":…}
// or, when the model cannot decide, a "status" other than "ok" with a "reason". Quillmere judges
// the answer itself; this bridge never picks a chat model. The request comes as the parameters
// "prompt" and "prior", or in a private file named by "paramsFile" (builds from 1.1.0 on).

import { constants, promises as fs } from "node:fs";
import { basename, isAbsolute } from "node:path";

const ROUTES = ["economical", "reasoning", "coding", "unclear"];
const SCORED = ["economical", "reasoning", "coding"];
const RUBRIC_VERSION = "quillmere-router-rubric-1";
const MAX_PROMPT_CHARS = 4000;
const DECISION_TIMEOUT_MS = 25000;
const MAX_PARAMS_FILE_BYTES = 262144;
// The file Quillmere writes the request into, so that its words never stand in a process's
// arguments: private to its user, named by Quillmere, removed by Quillmere after the call.
const PARAMS_FILE_NAME = /^quillmere-router-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.json$/;

const SYSTEM_PROMPT = [
  "You classify one chat request for a router. Return ONLY a JSON object, no commentary.",
  'Keys: "route" (one of "economical", "reasoning", "coding", "unclear") and "probabilities"',
  '(an object with the numbers "economical", "reasoning" and "coding", each between 0 and 1, summing to 1).',
  "economical: a routine request a small model answers well. reasoning: it needs several reasoning steps,",
  "analysis, planning or calculation. coding: software, programming or debugging. unclear: it cannot be told.",
].join(" ");

function decisionModelFrom(config) {
  const value = config?.agents?.entries?.["quillmere-router"]?.decisionModel;
  return typeof value === "string" ? value.trim() : "";
}

function refusal(reason, routerModel) {
  const answer = { status: "unavailable", reason, rubricVersion: RUBRIC_VERSION };
  if (routerModel) answer.routerModel = routerModel;
  return answer;
}

function textParam(params, key) {
  const value = params?.[key];
  return typeof value === "string" ? value : undefined;
}

function parseDecision(text) {
  const raw = String(text ?? "").trim().replace(/^```(?:json)?\s*/i, "").replace(/\s*```$/, "");
  const start = raw.indexOf("{");
  const end = raw.lastIndexOf("}");
  if (start < 0 || end <= start) return undefined;
  try {
    return JSON.parse(raw.slice(start, end + 1));
  } catch {
    return undefined;
  }
}

// The parameters themselves, or those of the file that `paramsFile` names. Only a regular file of
// Quillmere's naming, owned by this user and readable by nobody else, is read: the method must not
// become a way to read other files through the gateway.
async function requestParams(params) {
  const path = textParam(params, "paramsFile");
  if (path === undefined) return params;
  if (!isAbsolute(path) || !PARAMS_FILE_NAME.test(basename(path))) return undefined;
  let handle;
  try {
    handle = await fs.open(path, constants.O_RDONLY | (constants.O_NOFOLLOW ?? 0));
    const info = await handle.stat();
    const uid = typeof process.getuid === "function" ? process.getuid() : info.uid;
    if (!info.isFile() || info.uid !== uid || (info.mode & 0o077) !== 0 || info.size > MAX_PARAMS_FILE_BYTES)
      return undefined;
    const read = JSON.parse(await handle.readFile({ encoding: "utf8" }));
    return read && typeof read === "object" && !Array.isArray(read) ? read : undefined;
  } catch {
    return undefined;
  } finally {
    await handle?.close();
  }
}

async function classify(api, given) {
  const params = await requestParams(given);
  if (params === undefined) return refusal("unreadable-params-file");
  const prompt = textParam(params, "prompt");
  if (prompt === undefined) return refusal("invalid-params");
  const prior = textParam(params, "prior");

  const model = decisionModelFrom(api.config);
  if (!model) return refusal("decision-model-not-configured");
  const providerId = model.includes("/") ? model.slice(0, model.indexOf("/")) : model;

  const llm = api.runtime?.llm;
  if (!llm || typeof llm.complete !== "function") return refusal("decision-runtime-unavailable", model);

  const input = prior ? `PRIOR:\n${prior.slice(0, MAX_PROMPT_CHARS)}\n\nREQUEST:\n` : "REQUEST:\n";
  let result;
  try {
    result = await llm.complete({
      messages: [{ role: "user", content: input + prompt.slice(0, MAX_PROMPT_CHARS) }],
      systemPrompt: SYSTEM_PROMPT,
      model,
      temperature: 0,
      purpose: "quillmere-router",
      execution: { mode: "isolated-agent-runtime", timeoutMs: DECISION_TIMEOUT_MS },
    });
  } catch {
    // The model is not installed, not loaded or failed: say so without guessing a route.
    return refusal("decision-model-unavailable", model);
  }

  const decision = parseDecision(result?.text);
  if (!decision || !ROUTES.includes(decision.route)) return refusal("invalid-decision", model);
  const probabilities = {};
  for (const key of SCORED) {
    const score = Number(decision.probabilities?.[key]);
    if (!Number.isFinite(score)) return refusal("incomplete-distribution", model);
    probabilities[key] = Math.min(1, Math.max(0, score));
  }
  return { status: "ok", route: decision.route, probabilities, routerModel: model, providerId, rubricVersion: RUBRIC_VERSION };
}

export default {
  id: "quillmere-router",
  name: "Quillmere Router",
  description: "Routed-chat decision bridge for Quillmere",
  register(api) {
    api.registerGatewayMethod(
      "quillmere.router.classify",
      async ({ params, respond }) => {
        try {
          respond(true, await classify(api, params));
        } catch (error) {
          respond(true, refusal("bridge-error"));
        }
      },
      { scope: "operator.read" },
    );
  },
};
