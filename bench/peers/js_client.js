// The official socket.io 4 JavaScript client for the latency benchmark: it
// connects to argv[2] over WebSocket, measures each "tick" against the wall
// clock and, on "report", prints {"p50":MS,"p99":MS,"count":N} and ends.
'use strict';
const { io } = require('socket.io-client');
const { performance } = require('perf_hooks');

const now = () => performance.timeOrigin + performance.now();
const latencies = [];
const socket = io(process.argv[2], { transports: ['websocket'] });

function percentile(sorted, p) {
  if (sorted.length === 0) return 0;
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}

socket.on('tick', (data) => latencies.push(now() - data.t));
socket.on('report', () => {
  const sorted = latencies.slice().sort((a, b) => a - b);
  process.stdout.write(JSON.stringify({
    p50: percentile(sorted, 0.5), p99: percentile(sorted, 0.99), count: sorted.length,
  }) + '\n');
  socket.close();
  process.exit(0);
});
setTimeout(() => process.exit(1), 60000);
