// The outside anchor of the stored-rules load: parses the raw lists into the npm engine once,
// stores its serialized form in a file, then reads that file back and deserializes it RUNS
// times, printing {"load_ms": median, "best_ms", "runs", "bytes"}: the time a returning start
// takes before the engine can decide.
// usage: node load.mjs --lists LIST… --stored FILE [--runs N]
import { FiltersEngine } from '@ghostery/adblocker';
import { readFileSync, writeFileSync } from 'node:fs';

const args = process.argv.slice(2);
const lists = [];
let storedFile;
let runs = 9;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--stored') storedFile = args[++i];
  else if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--lists') { while (i + 1 < args.length && !args[i + 1].startsWith('--')) lists.push(args[++i]); }
}
const texts = lists.map((f) => readFileSync(f, 'utf8'));
const parsed = FiltersEngine.parse(texts.join('\n'), { loadCosmeticFilters: true, loadNetworkFilters: true });
writeFileSync(storedFile, parsed.serialize());

const times = [];
for (let run = 0; run < runs; ++run) {
  const start = process.hrtime.bigint();
  const engine = FiltersEngine.deserialize(new Uint8Array(readFileSync(storedFile)));
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
  if (!engine) process.exit(1);
}
const sorted = [...times].sort((a, b) => a - b);
console.log(JSON.stringify({ load_ms: sorted[Math.floor(sorted.length / 2)], best_ms: sorted[0], runs,
                             bytes: readFileSync(storedFile).length }));
