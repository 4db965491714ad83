// socket.io server for the socket benchmarks, on 127.0.0.1, version 2 or 4
// (whichever NODE_PATH provides; version 4 allows revision 3 clients).
// Prints {"listening":PORT,"version":V}. Every client may:
//   emit "echo" with an acknowledgement: answered with the same data;
//   emit "burst-me" {count}: gets `count` "burst" events {i} at once.
// On the stdin command {"ticks":N,"gapMs":G,"clients":C} it waits (up to
// 5 s) for C clients, then emits N "tick" events {t: epoch ms} G ms apart
// (with a random phase) to everyone, then "report". On {"flood":N,
// "perSecond":R,"same":B} it emits N round results ("OnWinNo") to everyone,
// R a second in steps of 10 ms, all the same one (B) or each of a new
// round, and prints {"flooded":N}. Ends when stdin closes.
'use strict';
const http = require('http');
const readline = require('readline');
const sio = require('socket.io');
const { performance } = require('perf_hooks');

const server = http.createServer();
const modern = typeof sio.Server === 'function';
const io = modern
  ? new sio.Server(server, { allowEIO3: true, transports: ['websocket'], perMessageDeflate: false })
  : sio(server, { transports: ['websocket'], perMessageDeflate: false });
const now = () => performance.timeOrigin + performance.now();
const connected = () => {
  const sockets = io.of('/').sockets;
  return sockets.size !== undefined ? sockets.size : Object.keys(sockets).length;
};

io.on('connection', (socket) => {
  socket.on('echo', (data, ack) => { if (typeof ack === 'function') ack(data); });
  socket.on('burst-me', (data) => {
    const count = (data && data.count) || 1000;
    for (let i = 0; i < count; i++) socket.emit('burst', { i });
  });
});

function tick(left, gap) {
  if (left === 0) {
    io.emit('report', {});
    return;
  }
  io.emit('tick', { t: now() });
  setTimeout(() => tick(left - 1, gap), gap * (0.5 + Math.random()));
}

function start(command, deadline) {
  if (connected() < (command.clients || 2) && Date.now() < deadline) {
    setTimeout(() => start(command, deadline), 10);
    return;
  }
  tick(command.ticks || 300, command.gapMs || 7);
}

function result(round) {
  return { RoundCount: round, playerId: '', userIds: [], winNo: round % 8, previousWin_single: [1, 2, 3],
           winPoint: 5, data: { status: true, message: '' } };
}

function flood(command) {
  const perStep = Math.max(1, Math.round((command.perSecond || 2000) / 100));
  let sent = 0;
  const step = () => {
    for (let i = 0; i < perStep && sent < command.flood; i++, sent++)
      io.emit('OnWinNo', result(command.same ? 7 : 1000 + sent));
    if (sent < command.flood) setTimeout(step, 10);
    else process.stdout.write(JSON.stringify({ flooded: sent }) + '\n');
  };
  step();
}

readline.createInterface({ input: process.stdin })
  .on('line', (line) => {
    const command = JSON.parse(line);
    if (command.flood) flood(command);
    else start(command, Date.now() + 5000);
  })
  .on('close', () => process.exit(0));

server.listen(0, '127.0.0.1', () => {
  const version = require('socket.io/package.json').version;
  process.stdout.write(JSON.stringify({ listening: server.address().port, version }) + '\n');
});
