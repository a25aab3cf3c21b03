/*
 * Builds the fixed list of local models once and hands the same list to each caller. The table is
 * plain data, written row by row in the positional order LocalModelCandidate expects: five
 * strings, seven numbers, a flag and a list of tags. One description is put together at run time
 * from platform::machineNoun(); the others are literals. builtIn() takes no input and reads no
 * catalog, so its result depends only on this table and on that noun. Changing the list means
 * editing rows here, as the const reference gives callers no way to add or reorder entries.
 */
#include "models/LocalModelCandidate.h"

#include "platform/HostSystem.h"

// The candidates this version ships with. Only the first carries "Latest": it stays in front of a
// downloaded catalog that lacks its model.
const QList<LocalModelCandidate> &LocalModelCandidate::builtIn()
{
    // The static is filled on the first call, once even when several threads arrive together, so
    // machineNoun() is asked only then and its answer stays for the whole run. The noun gets a
    // bare s, so it must form its plural that way: Mac gives "low-memory Macs". Values are matched
    // by position, so swapping two neighbours of one type, such as 3.3 and 3.4 in the Gemma 4 E2B
    // row, still compiles but changes the entry. Tags are plain strings, so a new spelling makes a
    // new tag; a row without tags carries an empty QStringList.
    static const QList<LocalModelCandidate> candidates{
        {QStringLiteral("Qwen 3.8 27B Q4_K_M"), QStringLiteral("lmstudio-community/Qwen3.8-27B-GGUF@Q4_K_M"), QStringLiteral("qwen/qwen3.8-27b"), QStringLiteral("qwen"), QStringLiteral("Current laptop-size Qwen for coding, tools, vision, and long-horizon agents"),
         16.1, 262, 5.0, 5.0, 5.0, 3.2, 5.0, true, QStringList{QStringLiteral("Latest"), QStringLiteral("Recommended"), QStringLiteral("High Performance")}},
        {QStringLiteral("Gemma 4 E2B Q4_K_M"), QStringLiteral("gemma-4-e2b@q4_k_m"), QStringLiteral("google/gemma-4-e2b"), QStringLiteral("google"), QStringLiteral("Small multimodal model for low-memory ") + platform::machineNoun() + QLatin1Char('s'),
         3.4, 128, 3.3, 3.4, 3.2, 4.9, 3.8, true, QStringList{QStringLiteral("Low RAM")}},
        {QStringLiteral("Gemma 4 E4B Q4_K_M"), QStringLiteral("gemma-4-e4b@q4_k_m"), QStringLiteral("google/gemma-4-e4b"), QStringLiteral("google"), QStringLiteral("Compact multimodal reasoning"),
         5.0, 128, 3.9, 4.0, 3.9, 4.5, 4.2, true, QStringList{}},
        {QStringLiteral("Gemma 4 26B-A4B Q4_K_M"), QStringLiteral("gemma-4-26b-a4b@q4_k_m"), QStringLiteral("google/gemma-4-26b-a4b"), QStringLiteral("google"), QStringLiteral("Efficient MoE for coding and reasoning"),
         16.9, 256, 4.7, 4.5, 4.7, 3.8, 4.5, true, QStringList{QStringLiteral("High Performance")}},
        {QStringLiteral("Gemma 4 31B Q4_K_M"), QStringLiteral("gemma-4-31b@q4_k_m"), QStringLiteral("google/gemma-4-31b"), QStringLiteral("google"), QStringLiteral("Top-tier dense reasoning"),
         19.0, 256, 4.9, 4.8, 4.9, 2.8, 4.6, true, QStringList{QStringLiteral("High Performance"), QStringLiteral("May be slow")}},
        {QStringLiteral("Qwen 3.5 35B-A3B Q4_K_M"), QStringLiteral("qwen3.5-35b-a3b@q4_k_m"), QStringLiteral("qwen3.5-35b-a3b"), QStringLiteral("qwen"), QStringLiteral("High-quality agentic reasoning"),
         22.0, 256, 4.9, 4.9, 4.9, 3.2, 4.9, true, QStringList{QStringLiteral("High Performance"), QStringLiteral("May be slow")}},
        {QStringLiteral("Qwen 3.5 27B Q4_K_M"), QStringLiteral("qwen3.5-27b@q4_k_m"), QStringLiteral("qwen3.5-27b"), QStringLiteral("qwen"), QStringLiteral("Dense coding and reasoning model"),
         17.6, 256, 4.7, 4.8, 4.7, 3.4, 4.8, true, QStringList{QStringLiteral("High Performance")}},
        {QStringLiteral("Qwen 3.5 9B Q4_K_M"), QStringLiteral("qwen3.5-9b@q4_k_m"), QStringLiteral("qwen3.5-9b"), QStringLiteral("qwen"), QStringLiteral("Best balance for agents and coding"),
         5.3, 256, 4.3, 4.7, 4.4, 4.2, 4.7, true, QStringList{}},
        {QStringLiteral("Qwen 3.5 4B Q4_K_M"), QStringLiteral("qwen3.5-4b@q4_k_m"), QStringLiteral("qwen3.5-4b"), QStringLiteral("qwen"), QStringLiteral("Quality-size sweet spot"),
         2.7, 256, 3.6, 4.0, 3.6, 4.8, 4.2, true, QStringList{}},
        {QStringLiteral("Qwen 3.5 2B Q4_K_M"), QStringLiteral("qwen3.5-2b@q4_k_m"), QStringLiteral("qwen3.5-2b"), QStringLiteral("qwen"), QStringLiteral("Fast lightweight assistant"),
         1.7, 256, 3.1, 3.4, 3.0, 5.0, 3.7, true, QStringList{QStringLiteral("Low RAM")}},
        {QStringLiteral("Qwen 3.5 0.8B Q4_K_M"), QStringLiteral("qwen3.5-0.8b@q4_k_m"), QStringLiteral("qwen3.5-0.8b"), QStringLiteral("qwen"), QStringLiteral("Smallest local fallback"),
         0.8, 256, 2.4, 2.5, 2.2, 5.0, 2.8, true, QStringList{QStringLiteral("Low RAM")}},
        {QStringLiteral("Qwen 3 14B Q4_K_M"), QStringLiteral("qwen-3-14b@q4_k_m"), QStringLiteral("qwen3-14b"), QStringLiteral("qwen"), QStringLiteral("Established reasoning model"),
         8.9, 128, 3.8, 4.2, 4.0, 3.4, 4.0, false, QStringList{QStringLiteral("Legacy")}},
        {QStringLiteral("Qwen 3 8B Q4_K_M"), QStringLiteral("qwen-3-8b@q4_k_m"), QStringLiteral("qwen3-8b"), QStringLiteral("qwen"), QStringLiteral("Reliable compact coder"),
         5.0, 128, 3.5, 4.1, 3.6, 4.0, 3.9, false, QStringList{QStringLiteral("Legacy")}},
        {QStringLiteral("Ornith 1.5 9B Q4_K_M"), QStringLiteral("ornith-1.5-9b@q4_k_m"), QStringLiteral("ornith-ai/ornith-1.5-9b"), QStringLiteral("ornith"), QStringLiteral("Long-context coding and agentic reasoning"),
         5.63, 262, 4.0, 4.5, 4.0, 3.5, 4.5, false, QStringList{QStringLiteral("New"), QStringLiteral("Recommended")}},
        {QStringLiteral("Ornith 1.5 35B-A3B Q4_K_M"), QStringLiteral("ornith-1.5-35b-a3b@q4_k_m"), QStringLiteral("ornith-ai/ornith-1.5-35b-a3b"), QStringLiteral("ornith"), QStringLiteral("High-quality MoE model for agentic coding"),
         21.72, 262, 4.5, 4.5, 4.5, 2.5, 4.7, false, QStringList{QStringLiteral("New"), QStringLiteral("High Performance"), QStringLiteral("May be slow")}},
        {QStringLiteral("Ling 3.0 Tiny Q4_K_M"), QStringLiteral("ling-3.0-tiny@q4_k_m"), QStringLiteral("inclusionai/ling-3.0-tiny"), QStringLiteral("ling"), QStringLiteral("Fast MoE reasoning with a compact active footprint"),
         4.82, 131, 3.5, 3.5, 4.0, 4.5, 4.0, false, QStringList{QStringLiteral("New"), QStringLiteral("Low RAM")}},
        {QStringLiteral("LFM 2.5 2.6B Q4_K_M"), QStringLiteral("lfm2.5-2.6b@q4_k_m"), QStringLiteral("liquidai/lfm2.5-2.6b"), QStringLiteral("liquid"), QStringLiteral("Compact hybrid model for everyday local tasks"),
         1.8, 128, 3.5, 3.5, 3.5, 4.5, 3.6, false, QStringList{QStringLiteral("New"), QStringLiteral("Low RAM")}},
        {QStringLiteral("LFM 2.5 VL 3B Q4_K_M"), QStringLiteral("lfm2.5-vl-3b@q4_k_m"), QStringLiteral("liquidai/lfm2.5-vl-3b"), QStringLiteral("liquid"), QStringLiteral("Small vision-language model for image chat and OCR"),
         2.3, 32, 3.5, 2.0, 3.0, 4.5, 3.0, true, QStringList{QStringLiteral("New"), QStringLiteral("Vision"), QStringLiteral("Low RAM")}},
        {QStringLiteral("Nemotron 3 Nano 4B Q4_K_M"), QStringLiteral("nemotron-3-nano-4b@q4_k_m"), QStringLiteral("nvidia/nemotron-3-nano-4b"), QStringLiteral("nvidia"), QStringLiteral("Efficient reasoning and tool use"),
         4.2, 256, 3.9, 4.0, 4.1, 4.4, 4.3, false, QStringList{}},
        {QStringLiteral("Nemotron 3 Nano 30B-A3B Q4_K_M"), QStringLiteral("nemotron-3-nano-30b-a3b@q4_k_m"), QStringLiteral("nvidia/nemotron-3-nano-30b-a3b"), QStringLiteral("nvidia"), QStringLiteral("Long-context MoE reasoning"),
         24.6, 1000, 4.8, 4.6, 4.9, 3.6, 4.8, false, QStringList{QStringLiteral("Long Context"), QStringLiteral("May be slow")}},
        {QStringLiteral("GLM 4.7 Flash 30B Q4_K_M"), QStringLiteral("glm-4.7-flash-30b@q4_k_m"), QStringLiteral("zai/glm-4.7-flash-30b"), QStringLiteral("zai"), QStringLiteral("Agentic coding and reasoning"),
         19.0, 128, 4.4, 4.5, 4.5, 3.8, 4.6, false, QStringList{}},
        {QStringLiteral("DeepSeek R1 14B Q4_K_M"), QStringLiteral("deepseek-r1-distill-qwen-14b@q4_k_m"), QStringLiteral("deepseek-r1-distill-qwen-14b"), QStringLiteral("deepseek"), QStringLiteral("Reasoning-focused fallback"),
         8.9, 128, 3.9, 3.8, 4.4, 3.2, 3.4, false, QStringList{QStringLiteral("Legacy")}},
        {QStringLiteral("Llama 3.3 8B Q4_K_M"), QStringLiteral("llama-3.3-8b-instruct@q4_k_m"), QStringLiteral("llama-3.3-8b-instruct"), QStringLiteral("meta"), QStringLiteral("General-purpose fallback"),
         5.0, 128, 3.4, 3.3, 3.5, 4.1, 3.5, false, QStringList{QStringLiteral("Legacy")}},
    };
    // The reference points at the static list, which lives until the program's static objects are
    // destroyed, so callers may hold it or point into its elements without copying. A caller that
    // wants to merge, sort or filter takes a copy: QList shares its data until the copy is written
    // to, and that write detaches it and leaves this list as it was. Repeated calls build no row
    // again. Code that runs during static destruction must not count on the list still being
    // there.
    return candidates;
}
