// A port for a server the tests start that is not the rig's own.
'use strict';

const net = require('node:net');

// A port no one listens on now (the kernel's choice for port 0).
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

module.exports = { freePort };
