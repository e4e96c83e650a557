// The outside anchor of the blocker benchmark: loads the raw lists into the npm engine, decides
// every request in-process and prints {"load_ms","median_us","p99_us","blocked","requests"};
// with --decisions FILE it also writes "block"/"allow" per request line.
// usage: node decide.mjs --lists LIST… --requests FILE [--decisions FILE]
import { FiltersEngine, Request } from '@ghostery/adblocker';
import { readFileSync, writeFileSync } from 'node:fs';

const args = process.argv.slice(2);
const lists = [];
let requestsFile, decisionsFile;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--requests') requestsFile = args[++i];
  else if (args[i] === '--decisions') decisionsFile = args[++i];
  else if (args[i] === '--lists') { while (i + 1 < args.length && !args[i + 1].startsWith('--')) lists.push(args[++i]); }
}
const lines = readFileSync(requestsFile, 'utf8').split('\n').filter((l) => l.trim() !== '').map((l) => JSON.parse(l));
const texts = lists.map((f) => readFileSync(f, 'utf8'));

const loadStart = process.hrtime.bigint();
const engine = FiltersEngine.parse(texts.join('\n'), { loadCosmeticFilters: true, loadNetworkFilters: true });
const loadMs = Number(process.hrtime.bigint() - loadStart) / 1e6;

const micros = new Float64Array(lines.length);
const decisions = [];
let blocked = 0;
for (let i = 0; i < lines.length; ++i) {
  const { url, sourceUrl, type } = lines[i];
  const start = process.hrtime.bigint();
  const { match } = engine.match(Request.fromRawDetails({ url, sourceUrl, type }));
  micros[i] = Number(process.hrtime.bigint() - start) / 1e3;
  if (match) blocked += 1;
  decisions.push(match ? 'block' : 'allow');
}
const sorted = Array.from(micros).sort((a, b) => a - b);
const quantile = (q) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : 0);
if (decisionsFile) writeFileSync(decisionsFile, decisions.join('\n') + '\n');
console.log(JSON.stringify({ load_ms: loadMs, median_us: quantile(0.5), p99_us: quantile(0.99), blocked, requests: lines.length }));
