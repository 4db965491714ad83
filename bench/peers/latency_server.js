// socket.io 4 server for the latency benchmark, on 127.0.0.1 with revision 3
// clients allowed. Prints {"listening":PORT}. On the stdin command
// {"ticks":N,"gapMs":G,"clients":C} it waits (up to 5 s) for C clients, then
// emits N "tick" events {t: epoch ms} G ms apart (with a random phase), then
// "report". Ends when stdin closes.
'use strict';
const http = require('http');
const readline = require('readline');
const { Server } = require('socket.io');
const { performance } = require('perf_hooks');

const server = http.createServer();
const io = new Server(server, { allowEIO3: true, transports: ['websocket'] });
const now = () => performance.timeOrigin + performance.now();

function tick(left, gap) {
  if (left === 0) {
    io.emit('report', {});
    return;
  }
  io.emit('tick', { t: now() });
  setTimeout(() => tick(left - 1, gap), gap * (0.5 + Math.random()));
}

function start(command, deadline) {
  if (io.of('/').sockets.size < (command.clients || 2) && Date.now() < deadline) {
    setTimeout(() => start(command, deadline), 10);
    return;
  }
  tick(command.ticks || 300, command.gapMs || 7);
}

readline.createInterface({ input: process.stdin })
  .on('line', (line) => start(JSON.parse(line), Date.now() + 5000))
  .on('close', () => process.exit(0));

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ listening: server.address().port }) + '\n');
});
