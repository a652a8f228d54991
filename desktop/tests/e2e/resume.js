// Second start: the session and the design are still there, also after a reload; then a
// notification that brings the minimised window back.
const themeAtStart = document.documentElement.dataset.theme || '';
drive.run(async () => {
  await drive.until('the signed-in shell', () => drive.signedIn() || location.pathname === '/login');
  if (!sessionStorage.getItem('e2e.reloaded')) {
    drive.report('resumed', Object.assign(drive.state(), { themeAtStart }));
    sessionStorage.setItem('e2e.reloaded', '1');
    location.reload();
    return;
  }
  drive.report('reloaded', Object.assign(drive.state(), { themeAtStart }));
  await drive.host.addPluginListener('notification', 'actionPerformed', (action) => drive.report('action', { action }));
  await drive.sleep(2500);  // time for a screenshot of the signed-in window
  new Notification('Frist läuft morgen ab', { id: 7, body: 'Widerspruch Bescheid 2026', extra: { url: '/fristenbuch' } });
  await drive.sleep(300);
  await drive.host.invoke('quandel_test|minimize');
  drive.report('notified');
});
