// A socket.io server on 127.0.0.1 for the client's interop tests; the same
// script serves the 2.x and the 4.x package (4.x with EIO3 clients allowed).
//
// Writes one JSON object per line on stdout:
//   {"listening":PORT}                       ready (again, after a restart)
//   {"connection":ID,"sid":SID,"eio":REV}    a client joined "/"
//   {"ping":ID}                              an Engine.IO ping from that client
//   {"received":[EVENT,...ARGS]}             an event from a client
//   {"disconnect":ID,"reason":TEXT}          a client left
// Reads one JSON command per line on stdin:
//   {"emit":[EVENT,...ARGS]}                 to every client
//   {"restart":true}                         close everything, listen again on the same port
// Answers "echo" acknowledgements with the event's own arguments. Ends when
// stdin closes. PING_INTERVAL and PING_TIMEOUT (ms) set the server's heartbeat.
'use strict';
const http = require('http');
const readline = require('readline');
const socketio = require('socket.io');
const major = parseInt(require('socket.io/package.json').version, 10);

const options = {
  pingInterval: Number(process.env.PING_INTERVAL || 25000),
  pingTimeout: Number(process.env.PING_TIMEOUT || 20000),
  transports: ['websocket'],
};
if (major >= 3) options.allowEIO3 = true;

let io = null;
let port = 0;

function out(line) {
  process.stdout.write(JSON.stringify(line) + '\n');
}

function onConnection(socket) {
  out({ connection: socket.id, sid: socket.conn.id, eio: socket.handshake.query.EIO });
  socket.conn.on('packet', (packet) => {
    if (packet.type === 'ping') out({ ping: socket.id });
  });
  socket.use((packet, next) => {
    out({ received: packet.filter((arg) => typeof arg !== 'function') });
    next();
  });
  socket.on('echo', (...args) => {
    const ack = args.pop();
    if (typeof ack === 'function') ack(...args);
  });
  socket.on('disconnect', (reason) => out({ disconnect: socket.id, reason }));
}

function listen() {
  const server = http.createServer();
  io = major >= 3 ? new socketio.Server(server, options) : socketio(server, options);
  io.on('connection', onConnection);
  server.listen(port, '127.0.0.1', () => {
    port = server.address().port;
    out({ listening: port });
  });
}

function restart() {
  const server = io.httpServer;
  server.once('close', listen);
  io.close();
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  let command;
  try {
    command = JSON.parse(line);
  } catch (e) {
    out({ error: String(e) });
    return;
  }
  if (command.emit) io.emit(...command.emit);
  if (command.restart) restart();
}).on('close', () => process.exit(0));

listen();
