// The official socket.io JavaScript client (version 2 or 4, whichever
// NODE_PATH provides) for the socket benchmarks, over WebSocket to argv[2].
// argv[3] is the mode, argv[4] a count:
//   latency  measures each "tick" against the wall clock until "report";
//   acks     emits "echo" with an acknowledgement COUNT times, one after
//            the other, after 100 not counted (warm-up);
//   burst    asks for COUNT "burst" events in bursts of 1,000, one after
//            the other (after one not counted), and times each burst
//            from its first event to its last.
// Prints one line {"p50":MS,"p99":MS,"count":N} or {"events_per_s":R,"count":N}
// and ends; ends with status 1 after 60 s whatever happens.
'use strict';
const ioc = require('socket.io-client');
const { performance } = require('perf_hooks');

const connect = typeof ioc.io === 'function' ? ioc.io : ioc;
const socket = connect(process.argv[2], { transports: ['websocket'], forceNew: true });
const mode = process.argv[3] || 'latency';
const count = Number(process.argv[4] || 1000);
const now = () => performance.timeOrigin + performance.now();

function percentile(values, p) {
  const sorted = values.slice().sort((a, b) => a - b);
  if (sorted.length === 0) return 0;
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}
function done(figures) {
  process.stdout.write(JSON.stringify(figures) + '\n');
  socket.close();
  process.exit(0);
}

if (mode === 'latency') {
  const latencies = [];
  socket.on('tick', (data) => latencies.push(now() - data.t));
  socket.on('report', () => done({ p50: percentile(latencies, 0.5), p99: percentile(latencies, 0.99), count: latencies.length }));
} else if (mode === 'acks') {
  const latencies = [];
  const one = (n) => {
    if (n === count + 100) {
      done({ p50: percentile(latencies, 0.5), p99: percentile(latencies, 0.99), count: latencies.length });
      return;
    }
    const start = performance.now();
    socket.emit('echo', { userId: 'user-123456' }, () => {
      if (n >= 100) latencies.push(performance.now() - start);
      one(n + 1);
    });
  };
  socket.on('connect', () => one(0));
} else if (mode === 'burst') {
  // Bursts of 1,000, the next asked for when one is in; the time is from
  // the first to the last event of each burst, summed.
  const chunk = 1000;
  let seen = 0;
  let first = 0;
  let total = 0;
  let taken = 0;
  let warm = false;
  socket.on('burst', () => {
    seen++;
    if (seen === 1) first = performance.now();
    if (seen < chunk) return;
    if (warm) { total += performance.now() - first; taken += chunk; }
    warm = true;
    seen = 0;
    if (taken >= count) {
      done({ events_per_s: total > 0 ? (taken - taken / chunk) / (total / 1000) : 0, count: taken });
      return;
    }
    socket.emit('burst-me', { count: chunk });
  });
  socket.on('connect', () => socket.emit('burst-me', { count: chunk }));
}
setTimeout(() => process.exit(1), 60000);
